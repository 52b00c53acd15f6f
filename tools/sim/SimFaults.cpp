/*
 * Parses the --faults list into faults and, for each request, combines every fault that matches
 * the function code and transport and that fires into one action. Several faults can therefore
 * apply together, such as a delay plus a bad CRC, and their delays add up. A fault with a count
 * fires that many times and then never. Otherwise it fires with its probability, drawn from the
 * plan's seeded generator, so runs with the same seed repeat. The retry fault remembers the
 * swallowed request's key so that its next arrival passes untouched.
 */
#include "SimFaults.h"

#include <QStringList>

namespace {

struct TKindName
{
    TSimFaultKind Kind;
    const char *Name;
    int DefaultArg;
};

// Default arguments: exception code 4, a split pause of 100 ms and a delay of 500 ms.
constexpr TKindName kKinds[] = {
    {sfkNoAnswer, "noanswer", 0}, {sfkRetry, "retry", 0},         {sfkException, "exception", 4},
    {sfkBadCRC, "badcrc", 0},     {sfkSplit, "split", 100},       {sfkWrongUnit, "wrongunit", 0},
    {sfkDelay, "delay", 500},     {sfkDrop, "drop", 0},
};

bool Applies(TSimFaultKind AKind, TSimTransport ATransport)
{
    // Bad CRC applies only to RTU, and split and drop only to TCP. A fault that does not apply is
    // skipped before Fires, so its count is not used up.
    switch (AKind) {
    case sfkBadCRC:
        return ATransport == stRTU;
    case sfkSplit:
    case sfkDrop:
        return ATransport == stTCP;
    default:
        return true;
    }
}

int ParseInt(const QString &AText, const QString &AItem, int AMin, int AMax)
{
    bool ok = false;
    const int v = AText.toInt(&ok);
    // A failed conversion or an out-of-range value throws, naming the whole item.
    if (!ok || v < AMin || v > AMax)
        throw ESimFaultSyntax(QStringLiteral("Invalid fault parameter: %1").arg(AItem));
    return v;
}

} // namespace

QString TSimFaultPlan::KindName(TSimFaultKind AKind)
{
    for (const auto &k : kKinds)
        if (k.Kind == AKind)
            return QString::fromLatin1(k.Name);
    return {};
}

TSimFaultPlan TSimFaultPlan::Parse(const QString &AList)
{
    TSimFaultPlan plan;
    // Empty items are skipped, so "a,,b" gives two faults and an empty list gives an empty plan.
    const QStringList items = AList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &rawItem : items) {
        const QString item = rawItem.trimmed();
        const QStringList parts = item.split(QLatin1Char(':'));
        TSimFault fault;
        bool known = false;
        for (const auto &k : kKinds) {
            if (parts[0].compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0) {
                fault.Kind = k.Kind;
                fault.Arg = k.DefaultArg;
                known = true;
            }
        }
        // A blank item still splits into one empty part, which matches no kind and throws here.
        if (!known)
            throw ESimFaultSyntax(QStringLiteral("Unknown fault: %1").arg(item));
        // Exception codes must lie in 1..255, and millisecond pauses in 0..600000.
        const int argMax = fault.Kind == sfkException ? 255 : 600000;
        const int argMin = fault.Kind == sfkException ? 1 : 0;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &p = parts[i];
            // A part without '=' is the argument, so "delay:250" equals "delay:ms=250". Keys are
            // lowercased, so "P=0.5" is accepted. "code" and "ms" are accepted for any kind.
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? QString() : p.left(eq).toLower();
            const QString value = eq < 0 ? p : p.mid(eq + 1);
            if (key.isEmpty() || key == QLatin1String("code") || key == QLatin1String("ms")) {
                fault.Arg = ParseInt(value, item, argMin, argMax);
            } else if (key == QLatin1String("p")) {
                bool ok = false;
                fault.Probability = value.toDouble(&ok);
                if (!ok || fault.Probability < 0.0 || fault.Probability > 1.0)
                    throw ESimFaultSyntax(QStringLiteral("Invalid fault parameter: %1").arg(item));
            } else if (key == QLatin1String("n")) {
                // n=0 gives a fault that never fires.
                fault.Count = ParseInt(value, item, 0, 1000000000);
            } else if (key == QLatin1String("fc")) {
                fault.FunctionCode = ParseInt(value, item, 1, 127);
            } else {
                throw ESimFaultSyntax(QStringLiteral("Invalid fault parameter: %1").arg(item));
            }
        }
        plan.Add(fault);
    }
    return plan;
}

bool TSimFaultPlan::Fires(TSimFault &AFault)
{
    // Count takes precedence, so when both n and p are given, p is ignored.
    if (AFault.Count >= 0) {
        if (AFault.Count == 0)
            return false;
        --AFault.Count;
        return true;
    }
    // Probabilities of 1 and 0 draw nothing from the generator, so they leave the random sequence
    // unchanged for the other faults.
    if (AFault.Probability >= 1.0)
        return true;
    if (AFault.Probability <= 0.0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(FRandom) < AFault.Probability;
}

TSimFaultAction TSimFaultPlan::Decide(uint8_t AFunctionCode, TSimTransport ATransport, const QByteArray &AKey)
{
    TSimFaultAction action;
    // The repeat of a request whose first try was swallowed is answered
    // plainly: that is the whole point of the retry fault.
    if (!FRetryKey.isNull()) {
        const bool repeat = FRetryKey == AKey;
        FRetryKey = QByteArray();
        // A recognised repeat skips every fault: nothing fires, counts or uses up a count.
        if (repeat)
            return action;
    }
    for (auto &f : FFaults) {
        if (f.FunctionCode >= 0 && f.FunctionCode != AFunctionCode)
            continue;
        if (!Applies(f.Kind, ATransport))
            continue;
        if (!Fires(f))
            continue;
        ++FFired[f.Kind];
        switch (f.Kind) {
        case sfkNoAnswer:
            action.NoAnswer = true;
            break;
        case sfkRetry:
            action.NoAnswer = true;
            FRetryKey = AKey;
            break;
        case sfkException:
            action.ExceptionCode = static_cast<uint8_t>(f.Arg);
            break;
        case sfkBadCRC:
            action.BadCRC = true;
            break;
        case sfkSplit:
            action.SplitDelayMs = f.Arg;
            break;
        case sfkWrongUnit:
            action.WrongUnit = true;
            break;
        case sfkDelay:
            // Delays add up, so faults of 500 and 200 ms hold the answer 700 ms.
            action.DelayMs += f.Arg;
            break;
        case sfkDrop:
            action.Drop = true;
            break;
        }
    }
    return action;
}
