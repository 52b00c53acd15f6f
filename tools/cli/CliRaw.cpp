// raw FC ADDR COUNT|VALUES...: one Modbus request as the technician types
// it, the answer as registers (address, hex, decimal) and, where the
// address starts a record of the register map, as that record. Writes need
// --yes and pass the PIN check first, as every writing function of the
// viewer does: the PIN (from ROVAV_PIN, never from the command line; 0 when
// unset) is written, and a refused PIN stops before anything is written.
//
//   raw 3|4 ADDR COUNT                 read COUNT registers (1..125)
//   raw 6 ADDR VALUE                   write one register
//   raw 16 ADDR VALUE...               write 1..123 registers
//   raw 20 FILE RECORD LENGTH          read a file record (LENGTH 1..123 registers)
//   raw 23 ADDR COUNT VALUE... [--read-addr A]  write VALUEs at ADDR, then read COUNT at A (default ADDR)
//   --repeat MS  send again every MS ms (until --times N requests or Ctrl+C)
//
// Numbers are decimal or hexadecimal ("0x1F", "$1F").

#include "CliConnection.h"
#include "CliJson.h"
#include "CliVerbs.h"

#include "app/InputChecks.h"
#include "meter/DUR207FrameNames.h"
#include "session/ZurRecordTable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <cstring>
#include <optional>

namespace cli {

namespace {

const QString kPinRefused = QStringLiteral("Přístup do elektroměru byl zamítnut - nesouhlasí PIN!");

struct TRawRequest
{
    uint8_t Func = 3;
    uint16_t Addr = 0;
    uint16_t Count = 0;
    uint16_t ReadAddr = 0;
    std::vector<uint16_t> Values;
    bool IsWrite() const { return Func == 6 || Func == 16 || Func == 23; }
};

struct TRawAnswer
{
    TMBCBError Code = cbeNoError;
    QString Text;
    std::vector<uint16_t> Registers;
    bool Done = false;
};

std::optional<uint16_t> ParseU16(const QString &AText)
{
    // The program's integer syntax keeps values modulo 2^32; a register takes 16 bits.
    const QString t = AText.trimmed();
    const std::optional<uint32_t> v = ParseIntegerText(t);
    if (!v || *v > 0xFFFF || t.startsWith(u'-'))
        return std::nullopt;
    return uint16_t(*v);
}

QString ParseRequest(const QStringList &APos, const QString &AReadAddr, TRawRequest &AOut)
{
    if (APos.size() < 3)
        return QStringLiteral("raw needs FC ADDR and COUNT or VALUES");
    std::vector<uint16_t> nums;
    for (const QString &p : APos) {
        const auto v = ParseU16(p);
        if (!v)
            return QStringLiteral("\"%1\" is not a number 0..65535 (decimal, 0x.. or $..)").arg(p);
        nums.push_back(*v);
    }
    AOut.Func = uint8_t(nums[0]);
    AOut.Addr = nums[1];
    AOut.ReadAddr = AOut.Addr;
    const auto rest = std::vector<uint16_t>(nums.begin() + 2, nums.end());
    switch (nums[0]) {
    case 3:
    case 4:
        if (rest.size() != 1 || rest[0] < 1 || rest[0] > 125)
            return QStringLiteral("FC %1 takes ADDR COUNT with COUNT 1..125").arg(nums[0]);
        AOut.Count = rest[0];
        break;
    case 6:
        if (rest.size() != 1)
            return QStringLiteral("FC 6 takes ADDR VALUE");
        AOut.Values = rest;
        AOut.Count = 1;
        break;
    case 16:
        if (rest.empty() || rest.size() > 123)
            return QStringLiteral("FC 16 takes ADDR and 1..123 values");
        AOut.Values = rest;
        AOut.Count = uint16_t(rest.size());
        break;
    case 20:
        if (rest.size() != 2 || rest[1] < 1 || rest[1] > 123)
            return QStringLiteral("FC 20 takes FILE RECORD LENGTH with LENGTH 1..123");
        AOut.Count = rest[0];        // record number
        AOut.Values = {rest[1]};     // record length
        break;
    case 23:
        if (rest.size() < 2 || rest[0] < 1 || rest[0] > 125 || rest.size() - 1 > 121)
            return QStringLiteral("FC 23 takes ADDR COUNT (1..125) and 1..121 values");
        AOut.Count = rest[0];
        AOut.Values.assign(rest.begin() + 1, rest.end());
        break;
    default:
        return QStringLiteral("function %1 is not one of 3, 4, 6, 16, 20, 23").arg(nums[0]);
    }
    if (!AReadAddr.isEmpty()) {
        const auto a = ParseU16(AReadAddr);
        if (AOut.Func != 23 || !a)
            return QStringLiteral("--read-addr takes an address and goes with FC 23 only");
        AOut.ReadAddr = *a;
    }
    return {};
}

// The record a register read at AAddr would be, when it starts one and is long enough.
QString RecordLine(uint16_t AAddr, const std::vector<uint16_t> &ARegs)
{
    QString line;
    ForEachZurRecord([&](const auto &AEntry) {
        using TRecord = typename std::remove_cvref_t<decltype(AEntry)>::TRecordType;
        if (line.isEmpty() && AAddr == TRecord::kAddr && ARegs.size() >= TRecord::kRegCount)
            line = QStringLiteral("record %1 %2").arg(QLatin1String(AEntry.Name),
                                                      RecordJson(DUR207RecordFromRegisters<TRecord>(ARegs)).Text());
    });
    return line;
}

template <class TRecord>
QString FileRecordLine(const char *AName, const TModbusReadFileRecResponseData &AData)
{
    TRecord rec{};
    std::memcpy(&rec, AData.rec_data, std::min(sizeof rec, sizeof AData.rec_data));
    return QStringLiteral("record %1 %2").arg(QLatin1String(AName), RecordJson(rec).Text());
}

class TRawRun
{
public:
    TRawRun(TDUR207Client &AClient, const TCliConnection &AConn, const TRawRequest &AReq)
        : FClient(AClient), FConn(AConn), FReq(AReq)
    {
    }

    // The PIN check before a write; returns the error text, empty when granted.
    QString CheckPin()
    {
        uint32_t pin = 0;
        if (const QByteArray env = qgetenv("ROVAV_PIN"); !env.isEmpty()) {
            const auto v = ParseIntegerText(QString::fromLocal8Bit(env));
            if (!v)
                return QStringLiteral("ROVAV_PIN is not a number");
            pin = *v;
        }
        TRawAnswer a;
        FClient.zur_write_pin(FConn.unit, pin, [&](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
            a.Code = ACode;
            a.Text = AText;
            Finish(a);
        });
        Wait(a);
        if (a.Code == cbe_ILLEGAL_DATA_VALUE)
            return kPinRefused;
        return a.Code == cbeNoError ? QString() : a.Text;
    }

    // Sends once, prints the answer block; false when it carried an error.
    bool SendOnce(QTextStream &AOut)
    {
        TRawAnswer a;
        QElapsedTimer clock;
        clock.start();
        const auto regs = [&](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t,
                              const std::vector<uint16_t> &AValues) {
            a.Code = ACode;
            a.Text = AText;
            a.Registers = AValues;
            Finish(a);
        };
        const auto more = [&](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
            a.Code = ACode;
            a.Text = AText;
            Finish(a);
        };
        TModbusReadFileRecResponseData fileRec{};
        const uint8_t unit = FConn.unit;
        const uint32_t timeout = FConn.timeout;
        switch (FReq.Func) {
        case 3: FClient.ReadHoldingRegisters(unit, FReq.Addr, FReq.Count, regs, timeout); break;
        case 4: FClient.ReadInputRegisters(unit, FReq.Addr, FReq.Count, regs, timeout); break;
        case 6:
            FClient.WriteHoldingRegister(unit, FReq.Addr, FReq.Values[0],
                                         [&](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
                                             a.Code = ACode;
                                             a.Text = AText;
                                             Finish(a);
                                         },
                                         timeout);
            break;
        case 16: FClient.WriteHoldingRegisters(unit, FReq.Addr, FReq.Values, FReq.Count, more, timeout); break;
        case 20:
            FClient.ReadFileRecord(unit, FReq.Addr, FReq.Count, FReq.Values[0],
                                   [&](uint8_t, TMBCBError ACode, const QString &AText,
                                       const TModbusReadFileRecResponseData &AData) {
                                       a.Code = ACode;
                                       a.Text = AText;
                                       fileRec = AData;
                                       for (int k = 0; k < FReq.Values[0]; ++k)
                                           a.Registers.push_back(uint16_t(AData.rec_data[2 * k] << 8 |
                                                                          AData.rec_data[2 * k + 1]));
                                       Finish(a);
                                   },
                                   timeout);
            break;
        case 23:
            FClient.ReadWriteRegisters(unit, FReq.ReadAddr, FReq.Count, FReq.Addr, uint16_t(FReq.Values.size()),
                                       FReq.Values, regs, timeout);
            break;
        default: break;
        }
        Wait(a);
        const double ms = clock.nsecsElapsed() / 1e6;

        QString head = QStringLiteral("unit %1 fc %2 address %3").arg(unit).arg(FReq.Func).arg(FReq.Addr);
        if (const QString meaning = DUR207RequestMeaning(FReq.Func, FReq.Func == 23 ? FReq.ReadAddr : FReq.Addr,
                                                         FReq.Func == 6 ? FReq.Values[0] : FReq.Count);
            !meaning.isEmpty())
            head += QStringLiteral(" (%1)").arg(meaning);
        AOut << head << ": " << (a.Code == cbeNoError ? QStringLiteral("answer") : a.Text)
             << QStringLiteral(", %1 ms\n").arg(ms, 0, 'f', 3);
        const uint16_t first = FReq.Func == 23 ? FReq.ReadAddr : FReq.Addr;
        for (size_t k = 0; k < a.Registers.size(); ++k) {
            const uint16_t v = a.Registers[k];
            if (FReq.Func == 20)
                AOut << QStringLiteral("%1 0x%2 %3\n").arg(k).arg(v, 4, 16, QLatin1Char('0')).arg(v);
            else
                AOut << QStringLiteral("%1 0x%2 %3\n").arg(first + k).arg(v, 4, 16, QLatin1Char('0')).arg(v);
        }
        if (a.Code == cbeNoError) {
            QString record;
            if (FReq.Func == 3 || FReq.Func == 4 || FReq.Func == 23)
                record = RecordLine(first, a.Registers);
            else if (FReq.Func == 20) {
                const uint16_t fid = FReq.Addr >> 13;
                if (FReq.Addr == TDUR207Client::kMFileNo)
                    record = FileRecordLine<TDUR207_measurement_values>("filerec_mfile", fileRec);
                else if (fid == 1)
                    record = FileRecordLine<TDUR207_filerec_mstream>("filerec_mstream", fileRec);
                else if (fid >= 2 && fid <= 4)
                    record = FileRecordLine<TDUR207_filerec_aggregated>("filerec_aggregated", fileRec);
            }
            if (!record.isEmpty())
                AOut << record << "\n";
        }
        AOut.flush();
        return a.Code == cbeNoError;
    }

private:
    void Finish(TRawAnswer &AAnswer)
    {
        AAnswer.Done = true;
        FLoop.quit();
    }
    void Wait(const TRawAnswer &AAnswer)
    {
        // Every request completes exactly once, so the loop always ends.
        if (!AAnswer.Done)
            FLoop.exec();
    }

    TDUR207Client &FClient;
    const TCliConnection &FConn;
    const TRawRequest &FReq;
    QEventLoop FLoop;
};

} // namespace

int RunRaw(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos = AArgs;
    if (const QString error = TakeConnectionOptions(pos, conn); !error.isEmpty())
        return UsageError(error);
    bool yes = false;
    quint64 repeatMs = 0, times = 1;
    bool timesGiven = false;
    QString readAddr;
    QStringList rest;
    for (qsizetype i = 0; i < pos.size(); ++i) {
        const QString &a = pos[i];
        if (a == QLatin1String("--yes")) {
            yes = true;
        } else if (a == QLatin1String("--repeat") || a == QLatin1String("--times") ||
                   a == QLatin1String("--read-addr")) {
            if (i + 1 >= pos.size())
                return UsageError(QStringLiteral("%1 needs a value").arg(a));
            const QString v = pos[++i];
            if (a == QLatin1String("--read-addr"))
                readAddr = v;
            else if (a == QLatin1String("--repeat") && !ParseUInt(v, 1, 3600000, repeatMs))
                return UsageError(QStringLiteral("--repeat expects milliseconds 1..3600000, not \"%1\"").arg(v));
            else if (a == QLatin1String("--times")) {
                if (!ParseUInt(v, 1, 1000000000, times))
                    return UsageError(QStringLiteral("--times expects a count, not \"%1\"").arg(v));
                timesGiven = true;
            }
        } else {
            rest << a;
        }
    }
    TRawRequest req;
    if (const QString error = ParseRequest(rest, readAddr, req); !error.isEmpty())
        return UsageError(error);
    if (req.IsWrite() && !yes)
        return UsageError(QStringLiteral("FC %1 writes to the meter; confirm with --yes").arg(req.Func));
    if (repeatMs > 0 && !timesGiven)
        times = 0; // until interrupted

    TDUR207Client client;
    if (const QString error = OpenClientPort(client, conn); !error.isEmpty()) {
        QTextStream(stderr) << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    TRawRun run(client, conn, req);
    if (req.IsWrite()) {
        if (const QString error = run.CheckPin(); !error.isEmpty()) {
            QTextStream(stderr) << "rovav-cli: " << error << "\n";
            return kExitFailed;
        }
    }
    QTextStream out(stdout);
    bool allOk = true;
    for (quint64 n = 0; times == 0 || n < times; ++n) {
        if (n > 0) {
            QEventLoop pause;
            QTimer::singleShot(int(repeatMs), &pause, &QEventLoop::quit);
            pause.exec();
        }
        allOk = run.SendOnce(out) && allOk;
    }
    return allOk ? kExitOk : kExitFailed;
}

} // namespace cli
