/*
 * Turns the loaded records of one profile into chart content and holds the value rules the tables
 * share. PSBuildChart starts from PSPrepareChart, which supplies the captions from
 * PSSeriesCaptions, the titles, the axis and the limits from PSLimitValues. It then fills points
 * in one of two ways: from the stream records, walked by PSWalkStream, turned into texts by
 * PSStreamTexts and routed to series through kStreamRoutes; or from the aggregated records through
 * PSAggregatedValue. It adds the limit lines last. Value and limit points go only to series that
 * are Listed, so a kPSNotUsed caption keeps a series out of every later step; event marks always
 * go to pssEvents. PSLeftAxisRange and PSCeilingVisible then read the finished chart together with
 * the user's shown flags.
 */
#include "storage/ProfileSeries.h"

#include "meter/DUR207Texts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The Y of gap points; PSLeftAxisRange skips it through std::isfinite, so gaps never widen the
// axis.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

struct TCaptionRule
{
    TPSSeries Series;
    QString Text;
};

// Rules are applied in order, so a later rule for the same series overwrites an earlier caption.
void Apply(TPSCaptions &ACaptions, std::initializer_list<TCaptionRule> ARules)
{
    for (const auto &r : ARules)
        ACaptions[r.Series] = r.Text;
}

// Symbols with units ("P [kW]"): the same in every language.
void Lines(TPSCaptions &ACaptions, const char *A1, const char *A2, const char *A3)
{
    Apply(ACaptions, {{pssLine1, QString::fromUtf8(A1)},
                      {pssLine2, QString::fromUtf8(A2)},
                      {pssLine3, QString::fromUtf8(A3)}});
}

void Areas(TPSCaptions &ACaptions, const char *A1, const char *A2, const char *A3)
{
    Apply(ACaptions, {{pssArea1, QString::fromUtf8(A1)}, {pssArea2, QString::fromUtf8(A2)}});
    // A null third symbol leaves pssArea3 at whatever caption it already had, which is kPSNotUsed
    // when called from PSSeriesCaptions.
    if (A3) Apply(ACaptions, {{pssArea3, QString::fromUtf8(A3)}});
}

void NotUsed(TPSCaptions &ACaptions, std::initializer_list<TPSSeries> ASeries)
{
    for (TPSSeries s : ASeries)
        ACaptions[s] = kPSNotUsed;
}

// P1: which item id feeds which series, per group (-1: none).
struct TStreamRoute
{
    int Line1, Line2, Line3, Total;
};
// Indexed by TPSGroup, so the row order must follow that enum; a row of all -1 gives its group no
// stream series, so BuildStream draws only events for it.
constexpr TStreamRoute kStreamRoutes[kPSGroupCount] = {
    {16, 17, 18, -1}, {19, 20, 21, 22}, {1, 2, 3, 0},     {5, 6, 7, 4},     {9, 10, 11, 8},  {0, 4, 8, -1},
    {-1, -1, -1, -1}, {-1, -1, -1, -1}, {13, 14, 15, 12}, {23, 24, 25, -1}, {26, 27, 28, -1}, {35, -1, -1, -1},
};

// The checks run Line1, Line2, Line3, Total, so an id found in two columns of one row goes to the
// first; -1 never matches because stream ids are unsigned.
int StreamSeriesOf(TPSGroup AGroup, int AId)
{
    const TStreamRoute &r = kStreamRoutes[AGroup];
    if (AId == r.Line1)
        return pssLine1;
    if (AId == r.Line2)
        return pssLine2;
    if (AId == r.Line3)
        return pssLine3;
    if (AId == r.Total)
        return pssTotal;
    return -1;
}

void AddLimitLines(TPSChartData &AChart, const TPSChartInput &AInput)
{
    const std::pair<TPSSeries, double> limits[] = {
        {pssLimitTop, AChart.Limits.Top}, {pssLimitMax, AChart.Limits.Max}, {pssLimitMin, AChart.Limits.Min}};
    for (const auto &[series, value] : limits) {
        // A limit of 0 means no line (see PSLimitValues), and an unlisted limit series gets no
        // points even when its value is set.
        if (value == 0 || !AChart.Listed(series))
            continue;
        // Each drawn limit is a horizontal segment of two points spanning the view, not the loaded
        // data.
        AChart.Points[series].push_back({AInput.ViewFrom, value});
        AChart.Points[series].push_back({AInput.ViewTo, value});
    }
}

// The time one record after APrev: profile 3 adds a day, profile 4 a calendar month, and every
// other profile adds 15 minutes.
TDateTime ExpectedNext(uint32_t AFileID, TDateTime APrev)
{
    switch (AFileID) {
    case 3:
        return APrev + 1.0;
    case 4:
        return PSView::AddMonths(APrev, 1);
    default:
        return APrev + 15.0 / 1440.0;
    }
}

void BuildAggregated(TPSChartData &AChart, const TPSChartInput &AInput,
                     const std::vector<TDUR207_filerec_aggregated> &ARecords)
{
    constexpr TPSSeries kValueSeries[] = {pssLine1, pssLine2, pssLine3, pssArea1, pssArea2, pssArea3};
    std::optional<TDateTime> prev;
    for (const auto &rec : ARecords) {
        const TDateTime t = UnpackDateTime(rec.header.datetime);
        // A gap of one second beyond the expected step inserts a null point at the new record's
        // time before its values. Example: on a 15-minute profile, prev 10:00 and a record at
        // 10:30 is later than 10:15:01, so every listed value series breaks at 10:30.
        if (prev && t > ExpectedNext(AInput.FileID, *prev) + 1.0 / 86400.0) {
            for (TPSSeries s : kValueSeries)
                if (AChart.Listed(s))
                    AChart.Points[s].push_back({t, kNull});
        }
        prev = t;
        for (TPSSeries s : kValueSeries) {
            if (!AChart.Listed(s))
                continue;
            if (const auto v = PSAggregatedValue(rec, AInput.Group, s))
                AChart.Points[s].push_back({t, *v});
        }
        // EventTexts stays parallel to the pssEvents points, because a point is pushed only
        // together with its text.
        const QString events = PSAggregatedEventsText(rec.cnt);
        if (!events.isEmpty()) {
            AChart.Points[pssEvents].push_back({t, 0.01});
            AChart.EventTexts.push_back(events);
        }
    }
}

void BuildStream(TPSChartData &AChart, const TPSChartInput &AInput,
                 const std::vector<TDUR207_filerec_mstream> &ARecords)
{
    // The last tick seen per series, starting at 0, so the first point of a series never inserts a
    // break.
    std::array<uint32_t, kPSSeriesCount> lastTick{};
    for (const TPSStreamText &t : PSStreamTexts(PSWalkStream(ARecords))) {
        const TPSStreamItem &it = t.Item;
        if (it.Id == TDUR207_mstream_item::kIdEvents) {
            AChart.Points[pssEvents].push_back({it.Time, 0.05});
            AChart.EventTexts.push_back(t.Text);
            continue;
        }
        const int s = StreamSeriesOf(AInput.Group, it.Id);
        if (s < 0 || !AChart.Listed(static_cast<TPSSeries>(s)))
            continue;
        // A tick lower than the series' previous one (the meter restarted) breaks the line before
        // the new point.
        if (it.Tick < lastTick[s])
            AChart.Points[s].push_back({it.Time, kNull});
        lastTick[s] = it.Tick;
        AChart.Points[s].push_back({it.Time, it.Value});
    }
}

} // namespace

uint32_t PSDefaultColor(TPSSeries ASeries)
{
    // Indexed by TPSSeries, so it must keep the enum's order and have kPSSeriesCount entries.
    static constexpr uint32_t kColors[kPSSeriesCount] = {0x144CF1, 0xA36644, 0x359CF3, 0x144CF1, 0xA36644, 0x359CF3,
                                                         0x008000, 0x800080, 0x0000FF, 0x00FFFF, 0x4080FF};
    return kColors[ASeries];
}

QString PSColorKey(TPSSeries ASeries)
{
    // Keys follow the TPSSeries order; the events series has the empty key.
    static const char *const kKeys[kPSSeriesCount] = {
        "ColorArea1", "ColorArea2", "ColorArea3",    "ColorLine1",    "ColorLine2", "ColorLine3",
        "ColorTotal", "ColorLimitTop", "ColorLimitMax", "ColorLimitMin", "",
    };
    return QString::fromLatin1(kKeys[ASeries]);
}

TPSCaptions PSSeriesCaptions(uint32_t AFileID, TPSGroup AGroup)
{
    TPSCaptions c;
    // Everything starts as not used; each group below sets only the series it feeds and then takes
    // limit lines away again.
    c.fill(kPSNotUsed);
    c[pssLimitTop] = QCoreApplication::translate("PSSeries", "Strop měření");
    c[pssLimitMax] = QStringLiteral("Limit/Max");
    c[pssLimitMin] = QStringLiteral("Limit/Min");
    c[pssEvents] = QCoreApplication::translate("PSSeries", "Události");
    const bool p1 = AFileID == 1;
    auto phaseLines = [&](const char *AUnit, bool ATotal) {
        const QString u = QString::fromUtf8(AUnit);
        c[pssLine1] = QStringLiteral("L1") + u;
        c[pssLine2] = QStringLiteral("L2") + u;
        c[pssLine3] = QStringLiteral("L3") + u;
        if (ATotal)
            c[pssTotal] = QStringLiteral("Total") + u;
    };
    auto aggLines = [&](const char *AUnit) {
        const QString u = QString::fromUtf8(AUnit);
        c[pssLine1] = QCoreApplication::translate("PSSeries", "Maxima") + u;
        c[pssLine2] = QCoreApplication::translate("PSSeries", "Průměry") + u;
        c[pssLine3] = QCoreApplication::translate("PSSeries", "Minima") + u;
    };
    switch (AGroup) {
    case psgVoltage:
        // P1 names phases L1..L3; the other profiles name the max, avg and min blocks, matching
        // the msr mapping in PSAggregatedValue.
        p1 ? phaseLines(" [V]", false) : aggLines(" [V]");
        break;
    case psgCurrent:
        if (p1)
            phaseLines(" [A]", true);
        else
            Apply(c, {{pssLine1, QCoreApplication::translate("PSSeries", "Špičky [A]")},
                      {pssLine3, QCoreApplication::translate("PSSeries", "Zatížení [A]")},
                      {pssArea2, QCoreApplication::translate("PSSeries", "Průměry [A]")}});
        NotUsed(c, {pssLimitMin});
        break;
    case psgPowerP:
        p1 ? phaseLines(" [kW]", true) : aggLines(" [kW]");
        NotUsed(c, {pssLimitMin});
        break;
    case psgPowerQ:
        p1 ? phaseLines(" [kVAr]", true) : aggLines(" [kVAr]");
        NotUsed(c, {pssLimitMin});
        break;
    case psgPowerS:
        p1 ? phaseLines(" [kVA]", true) : aggLines(" [kVA]");
        NotUsed(c, {pssLimitMin});
        break;
    case psgPowerPQS:
        if (p1) {
            Lines(c, "P [kW]", "Q [kVAr]", "S [kVA]");
            NotUsed(c, {pssLimitMin});
        } else {
            Areas(c, "P+ [kWh]", "QL+ [kVArh]", "QC- [kVArh]");
            NotUsed(c, {pssLimitTop, pssLimitMax, pssLimitMin});
        }
        break;
    case psgNEnergy:
        // On P1 this group lists no series at all (lines, areas and limits are all not used), so
        // the chart shows only events.
        if (!p1)
            Areas(c, "P- [kWh]", "QC+ [kVArh]", "QL- [kVArh]");
        NotUsed(c, {pssLimitTop, pssLimitMax, pssLimitMin});
        break;
    case psgMaxH4:
        if (p1) {
            // As with negative energy on P1, nothing is listed here.
            NotUsed(c, {pssLimitTop, pssLimitMax, pssLimitMin});
        } else {
            Areas(c, "P+ [kW]", "P- [kW]", nullptr);
            NotUsed(c, {pssLimitMin});
        }
        break;
    case psgPF:
        if (p1)
            phaseLines("", true);
        else
            Apply(c, {{pssLine1, QCoreApplication::translate("PSSeries", "Účiník+")},
                      {pssLine2, QCoreApplication::translate("PSSeries", "Účiník-")}});
        NotUsed(c, {pssLimitTop, pssLimitMax});
        break;
    case psgTHDU:
    case psgTHDI:
        p1 ? phaseLines(" [%]", false) : aggLines(" [%]");
        NotUsed(c, {pssLimitTop, pssLimitMin});
        break;
    case psgTemp:
        if (p1)
            c[pssLine1] = QStringLiteral("[°C]");
        else
            aggLines(" [°C]");
        NotUsed(c, {pssLimitTop, pssLimitMax, pssLimitMin});
        break;
    }
    return c;
}

double PSEnergyValue(const TDUR207_energy &AEnergy, TPSEnergy AWhich)
{
    // Example: 12 kWh and 345 Wh give 12.345.
    auto pair = [](uint32_t AWhole, uint16_t ARest) { return AWhole + ARest / 1000.0; };
    switch (AWhich) {
    case pseAP:
        return pair(AEnergy.AP_energy_kWh, AEnergy.AP_energy_Wh);
    case pseAP_RP:
        return pair(AEnergy.AP_RP_energy_kVArh, AEnergy.AP_RP_energy_VArh);
    case pseAP_RN:
        return pair(AEnergy.AP_RN_energy_kVArh, AEnergy.AP_RN_energy_VArh);
    case pseAN:
        return pair(AEnergy.AN_energy_kWh, AEnergy.AN_energy_Wh);
    case pseAN_RP:
        return pair(AEnergy.AN_RP_energy_kVArh, AEnergy.AN_RP_energy_VArh);
    case pseAN_RN:
        return pair(AEnergy.AN_RN_energy_kVArh, AEnergy.AN_RN_energy_VArh);
    }
    return 0;
}

QString PSEnergyText(const TDUR207_energy &AEnergy, TPSEnergy AWhich)
{
    const double v = PSEnergyValue(AEnergy, AWhich);
    const double whole = std::floor(v);
    // Example: 123.4567 has whole part 123, so it is shown with 1 decimal; 9.5 gets 3 and 1500.2
    // gets 0.
    const int decimals = whole >= 1000 ? 0 : whole >= 100 ? 1 : whole >= 10 ? 2 : 3;
    return FormatFixed(v, decimals);
}

std::optional<double> PSPowerFactor(double AP, double AQ)
{
    if (AP == 0)
        return std::nullopt;
    // The sign of P is lost because atan stays within ±90° and cos is positive there. Example: P
    // 3, Q 4 gives cos(atan(4/3)) = 0.6.
    return std::cos(std::atan(AQ / AP));
}

QString PSPowerFactorText(const TDUR207_energy &AEnergy, TPSEnergy AP, TPSEnergy AQ)
{
    // In Wh / VArh: whole part x 1000 + remainder.
    const double p = std::round(PSEnergyValue(AEnergy, AP) * 1000.0);
    const double q = std::round(PSEnergyValue(AEnergy, AQ) * 1000.0);
    const auto pf = PSPowerFactor(p, q);
    return pf ? FormatFixed(*pf, 3) : QString();
}

QString PSCountText(unsigned ACount)
{
    return ACount ? QString::number(ACount) : QString();
}

QString PSAggregatedEventsText(const TDUR207_metering_agg_cnt &ACnt)
{
    // The names are only marked for translation here; the actual translate call comes later with
    // the same context.
    const std::pair<const char *, unsigned> counts[] = {
        {QT_TRANSLATE_NOOP("PSSeries", "Výpadek"), ACnt.phase_loss},
        {QT_TRANSLATE_NOOP("PSSeries", "Podpětí"), ACnt.voltage_sag},
        {QT_TRANSLATE_NOOP("PSSeries", "Přepětí"), ACnt.overvoltage},
        {QT_TRANSLATE_NOOP("PSSeries", "Přetížení"), ACnt.overloadc},
    };
    QStringList items;
    for (const auto &[name, count] : counts) {
        if (count == 0)
            continue;
        QString item = QCoreApplication::translate("PSSeries", name);
        // A count of 1 shows the bare name, higher counts add it in brackets, e.g. overvoltage 2
        // gives "Přepětí(2)".
        if (count > 1)
            item += QStringLiteral("(%1)").arg(count);
        items << item;
    }
    return items.join(QStringLiteral(", "));
}

std::optional<double> PSAggregatedValue(const TDUR207_filerec_aggregated &ARec, TPSGroup AGroup, TPSSeries ASeries)
{
    // The record is packed: copy a block out before taking a member through
    // a member pointer, which would otherwise read a misaligned float.
    auto field = [](const TDUR207_metering_agg_msr &AMsr, float TDUR207_metering_agg_msr::*AField) {
        TDUR207_metering_agg_msr aligned;
        std::memcpy(&aligned, &AMsr, sizeof aligned);
        return double(aligned.*AField);
    };
    auto msr = [&](float TDUR207_metering_agg_msr::*AField) -> std::optional<double> {
        switch (ASeries) {
        case pssLine1:
            return field(ARec.max, AField);
        case pssLine2:
            return field(ARec.avg, AField);
        case pssLine3:
            return field(ARec.min, AField);
        default:
            return std::nullopt;
        }
    };
    auto energy = [&](TPSEnergy A1, TPSEnergy A2, TPSEnergy A3) -> std::optional<double> {
        switch (ASeries) {
        case pssArea1:
            return PSEnergyValue(ARec.energy, A1);
        case pssArea2:
            return PSEnergyValue(ARec.energy, A2);
        case pssArea3:
            return PSEnergyValue(ARec.energy, A3);
        default:
            return std::nullopt;
        }
    };
    switch (AGroup) {
    case psgVoltage:
        return msr(&TDUR207_metering_agg_msr::Urms);
    case psgCurrent:
        // Area2 must be checked before msr, which would otherwise return nothing for an area
        // series.
        if (ASeries == pssArea2)
            return field(ARec.avg, &TDUR207_metering_agg_msr::Irms);
        if (ASeries == pssLine2)
            return std::nullopt;
        return msr(&TDUR207_metering_agg_msr::Irms);
    case psgPowerP:
        return msr(&TDUR207_metering_agg_msr::PmeanT);
    case psgPowerQ:
        return msr(&TDUR207_metering_agg_msr::QmeanT);
    case psgPowerS:
        return msr(&TDUR207_metering_agg_msr::SAmeanT);
    case psgPowerPQS:
        return energy(pseAP, pseAP_RP, pseAP_RN);
    case psgNEnergy:
        return energy(pseAN, pseAN_RP, pseAN_RN);
    case psgMaxH4:
        if (ASeries == pssArea1)
            return ARec.max_APP15m;
        if (ASeries == pssArea2)
            return ARec.max_APN15m;
        return std::nullopt;
    case psgPF:
        if (ASeries == pssLine1)
            return PSPowerFactor(PSEnergyValue(ARec.energy, pseAP), PSEnergyValue(ARec.energy, pseAP_RP));
        if (ASeries == pssLine2)
            return PSPowerFactor(PSEnergyValue(ARec.energy, pseAN), PSEnergyValue(ARec.energy, pseAN_RP));
        return std::nullopt;
    case psgTHDU:
        return msr(&TDUR207_metering_agg_msr::THDU);
    case psgTHDI:
        return msr(&TDUR207_metering_agg_msr::THDI);
    case psgTemp:
        return msr(&TDUR207_metering_agg_msr::Temp);
    }
    return std::nullopt;
}

double PSNominalCircuitVoltage(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    double n = AFactory.nominal_voltage_V;
    // For a 57 V meter the circuit voltage is 100 in 3-wire mode and 100/sqrt(3), about 57.7,
    // otherwise. Example: VTR 10 in 3-wire mode gives 1000.
    if (AFactory.nominal_voltage_V == 57)
        n = AUser.mode_3p3w == 1 ? 100.0 : 100.0 / std::sqrt(3.0);
    return AUser.VTR * n;
}

TPSLimitBase PSLimitBase(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory)
{
    TPSLimitBase b;
    const bool threeWire = AUser.mode_3p3w == 1;
    b.U = PSNominalCircuitVoltage(AUser, AFactory);
    // Example: VTR 1, 230 V nominal, CTR 1 and 5000 mA give I 5, Ic 10, Sph 2.3 and, in 4-wire
    // mode, Stot 6.9 with Pph Pmax/3.
    b.I = AUser.CTR * AFactory.nominal_current_mA / 1000.0;
    b.Pmax = AUser.max_power_kW;
    b.Pph = threeWire ? b.Pmax / 2 : b.Pmax / 3;
    b.Ic = 2 * b.I;
    b.Sph = b.U * b.Ic / 1000.0;
    b.Stot = threeWire ? b.Sph * 2 : b.Sph * 3;
    // The ceiling voltage scales with VTR; its base depends only on whether the nominal voltage is
    // 57.
    b.Uc = AUser.VTR * (AFactory.nominal_voltage_V == 57 ? 150.0 : 275.0);
    return b;
}

TPSLimits PSLimitValues(uint32_t AFileID, TPSGroup AGroup, const TDUR207_config_user &AUser,
                        const TDUR207_config_factory &AFactory)
{
    const TPSLimitBase b = PSLimitBase(AUser, AFactory);
    const bool p1 = AFileID == 1;
    TPSLimits l;
    switch (AGroup) {
    case psgVoltage:
        // Max and Min are percentages of U; example: U 230 with an over threshold of 110 gives
        // 253.
        l = {b.Uc, b.U * AUser.voltage_over_Th / 100.0, b.U * AUser.voltage_sag_Th / 100.0};
        break;
    case psgCurrent:
        l = {b.Ic, b.I * AUser.current_over_Th / 100.0, 0};
        break;
    case psgPowerP:
    case psgPowerQ:
    case psgPowerS:
        // P1 draws per-phase limits, the other profiles draw totals.
        l = p1 ? TPSLimits{b.Sph, b.Pph, 0} : TPSLimits{b.Stot, b.Pmax, 0};
        break;
    case psgPowerPQS:
        if (p1)
            l = {b.Stot, b.Pmax, 0};
        break;
    case psgMaxH4:
        if (!p1)
            l = {b.Stot, b.Pmax, 0};
        break;
    case psgPF:
        // Only the Min line is listed for this group, since PSSeriesCaptions takes away Top and
        // Max.
        l.Min = 0.95;
        break;
    case psgTHDU:
        l.Max = AUser.THD_voltage_Th;
        break;
    case psgTHDI:
        l.Max = AUser.THD_current_Th;
        break;
    case psgNEnergy:
    case psgTemp:
        break;
    }
    return l;
}

float PSItemFloat(const TDUR207_mstream_item &AItem)
{
    // memcpy reads the four value bytes as a float without an aliasing or alignment problem.
    float v;
    std::memcpy(&v, AItem.value, sizeof v);
    return v;
}

uint32_t PSItemU32(const TDUR207_mstream_item &AItem)
{
    uint32_t v;
    std::memcpy(&v, AItem.value, sizeof v);
    return v;
}

std::vector<TPSStreamItem> PSWalkStream(const std::vector<TDUR207_filerec_mstream> &ARecords)
{
    std::vector<TPSStreamItem> out;
    bool anchored = false;
    TDateTime anchorTime = 0, now = 0;
    uint32_t anchorTick = 0, tick = 0;
    for (const auto &rec : ARecords) {
        const TDateTime recTime = UnpackDateTime(rec.header.datetime);
        // A damaged count must not make the walk read past the record.
        const int n = std::min<int>(rec.count, TDUR207_filerec_mstream::kItemCount);
        for (int k = 0; k < n; ++k) {
            const TDUR207_mstream_item &item = rec.items[k];
            const uint32_t raw = PSItemU32(item);
            if (item.id == TDUR207_mstream_item::kIdTicks) {
                // The anchor resets only when a tick falls below the anchor tick, not below the
                // previous tick; the new anchor takes the time of the record that holds the tick.
                if (!anchored || raw < anchorTick) { // first tick, or the meter restarted
                    anchored = true;
                    anchorTime = recTime;
                    anchorTick = raw;
                }
                tick = raw;
                // The elapsed ticks are converted to days through kMSecsPerDay and added to the
                // anchor time; raw is never below anchorTick here, so the unsigned difference
                // cannot wrap.
                now = anchorTime + (raw - anchorTick) / kMSecsPerDay;
            } else if (!anchored) {
                // Items before the first tick have no time and are dropped.
                continue;
            }
            out.push_back({now, item.id, raw, PSItemFloat(item), tick});
        }
    }
    return out;
}

std::vector<TPSStreamText> PSStreamTexts(const std::vector<TPSStreamItem> &AItems)
{
    std::vector<TPSStreamText> out;
    out.reserve(AItems.size());
    uint32_t prevMask = 0;
    uint32_t eventsTick = 0;
    for (const TPSStreamItem &it : AItems) {
        if (it.Id == TDUR207_mstream_item::kIdEvents) {
            // Only bits newly set against the previous event item produce text. Example: a
            // previous mask of 0101 and raw 0111 give 0010.
            QString text = EventFlagsText(static_cast<uint16_t>(it.Raw & ~prevMask));
            prevMask = it.Raw;
            // A tick lower than that of the previous event item marks a meter restart; eventsTick
            // starts at 0, so the first event never does.
            if (it.Tick < eventsTick)
                text = text.isEmpty() ? QStringLiteral("RESTART") : QStringLiteral("RESTART, ") + text;
            eventsTick = it.Tick;
            if (!text.isEmpty())
                out.push_back({it, text});
        } else if (it.Id < TDUR207_measurement_values::kMidCount) {
            out.push_back({it, FormatFixed(it.Value, 2)});
        }
    }
    return out;
}

TPSChartData PSPrepareChart(const TPSChartInput &AInput)
{
    TPSChartData c;
    c.Captions = PSSeriesCaptions(AInput.FileID, AInput.Group);
    c.Title = QStringLiteral("%1 (%2)").arg(PSGroupCaption(AInput.Group, AInput.FileID), AInput.Description);
    c.SubTitle = DUR207ProfileName(AInput.FileID);
    switch (AInput.FileID) {
    case 1:
        c.AxisFormat = QStringLiteral("h:mm");
        // Each case pairs a label format with a step in days: 1 second, 1 day, 30 days, and 15
        // minutes by default.
        c.AxisStep = 1.0 / 86400.0;
        break;
    case 3:
        c.AxisFormat = QStringLiteral("d");
        c.AxisStep = 1.0;
        break;
    case 4:
        c.AxisFormat = QStringLiteral("m");
        c.AxisStep = 30.0;
        break;
    default:
        c.AxisFormat = QStringLiteral("h:mm");
        c.AxisStep = 15.0 / 1440.0;
        break;
    }
    c.AxisFrom = AInput.ViewFrom;
    c.AxisTo = AInput.ViewTo;
    c.Limits = PSLimitValues(AInput.FileID, AInput.Group, AInput.ConfigUser, AInput.ConfigFactory);
    return c;
}

TPSChartData PSBuildChart(const TPSChartInput &AInput, const std::vector<TDUR207_filerec_aggregated> &AAgg,
                          const std::vector<TDUR207_filerec_mstream> &AStream)
{
    TPSChartData c = PSPrepareChart(AInput);
    const bool p1 = AInput.FileID == 1;
    // P1 is judged only by the stream list and the other profiles only by the aggregated list; the
    // other list is ignored.
    if (p1 ? AStream.empty() : AAgg.empty())
        c.SubFoot = QCoreApplication::translate("PSSeries", "(v tomto intervalu nejsou data)");
    else if (p1)
        BuildStream(c, AInput, AStream);
    else
        BuildAggregated(c, AInput, AAgg);
    // Limit lines are added even when there is no data, so the chart still shows them over the
    // view.
    AddLimitLines(c, AInput);
    const char *foot = AInput.FileID == 3 ? "mmmm yyyy" : AInput.FileID == 4 ? "yyyy" : "d. mmmm yyyy";
    c.Foot = FormatDateTime(QString::fromLatin1(foot), AInput.ViewFrom);
    return c;
}

TPSShown PSInitiallyShown()
{
    TPSShown shown;
    shown.fill(true);
    shown[pssTotal] = false;
    return shown;
}

TPSAxisRange PSLeftAxisRange(const TPSChartData &AChart, const TPSShown &AShown)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int s = 0; s < kPSSeriesCount; ++s) {
        const auto series = static_cast<TPSSeries>(s);
        // The ceiling is left out so a high Top cannot flatten the data; Max and Min limit lines
        // still count.
        if (series == pssLimitTop || !AChart.Listed(series) || !AShown[s])
            continue;
        for (const TPSPoint &p : AChart.Points[s]) {
            if (!std::isfinite(p.Y))
                continue;
            lo = std::min(lo, p.Y);
            hi = std::max(hi, p.Y);
        }
    }
    // lo > hi means no listed, shown series had a finite point, so the default range is returned.
    if (lo > hi)
        return {};
    return ChartNiceRange(lo, hi);
}

bool PSCeilingVisible(const TPSChartData &AChart, const TPSShown &AShown)
{
    const double top = AChart.Limits.Top;
    // The ceiling needs its points, i.e. it was listed and nonzero when AddLimitLines ran, and
    // must lie inside the axis computed without it.
    return AChart.Listed(pssLimitTop) && !AChart.Points[pssLimitTop].empty() && top > 0
           && top < PSLeftAxisRange(AChart, AShown).Max;
}

QString PSHoverTimeFormat(uint32_t AFileID)
{
    switch (AFileID) {
    case 1:
        return QStringLiteral("h:mm:ss");
    case 3:
        return QStringLiteral("d.m.");
    case 4:
        return QStringLiteral("d.m. yyyy");
    default:
        return QStringLiteral("h:mm");
    }
}
