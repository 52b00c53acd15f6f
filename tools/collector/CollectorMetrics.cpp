/*
 * Renders the collector's state as Prometheus text exposition in one byte buffer. TExposition
 * appends to that buffer: Family writes the HELP and TYPE lines and sets the metric name, and each
 * later Sample line uses that name, so samples must come right after their own Family call.
 * Quantities is a table of families, each with per-phase getters that convert a meter's live
 * snapshot to base units. FormatCollectorMetrics escapes each meter's labels once, then writes the
 * measured quantities, the error and warning flags, the per-meter read health and, last, the
 * collector-wide counters. Meters without a live snapshot get only read-health samples.
 */
#include "CollectorMetrics.h"

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Texts.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Appends the text with as few copies as it can: a scrape of a large
// fleet is tens of thousands of lines.
class TExposition
{
public:
    // Only the name pointer is kept, so AName must stay alive until the next Family call; every
    // caller passes a string literal.
    void Family(const char *AName, const char *AType, const char *AHelp)
    {
        FOut.append("# HELP ").append(AName).append(' ').append(AHelp);
        FOut.append("\n# TYPE ").append(AName).append(' ').append(AType).append('\n');
        FName = AName;
    }
    // AId: the meter's labels, already escaped; AExtra: further labels
    // (name="value", escaped) or empty.
    void Sample(const QByteArray &AId, const QByteArray &AExtra, double AValue)
    {
        // The meter labels and the extra labels are joined by a comma. For example, id
        // serial="1",caption="x" with extra phase="L1" and 230 gives
        // name{serial="1",caption="x",phase="L1"} 230.
        FOut.append(FName).append('{').append(AId);
        if (!AExtra.isEmpty())
            FOut.append(',').append(AExtra);
        FOut.append("} ");
        Value(AValue);
    }
    // Takes the table's literal phase labels and "" without building a QByteArray; an empty string
    // adds no comma.
    void Sample(const QByteArray &AId, const char *AExtra, double AValue)
    {
        FOut.append(FName).append('{').append(AId);
        if (*AExtra)
            FOut.append(',').append(AExtra);
        FOut.append("} ");
        Value(AValue);
    }
    // Writes an unlabelled sample, used for the collector-wide figures.
    void Sample(double AValue)
    {
        FOut.append(FName).append(' ');
        Value(AValue);
    }
    // Moves the buffer out and leaves it empty, so call it once, after the last sample.
    QByteArray Take() { return std::move(FOut); }
    void Reserve(qsizetype ABytes) { FOut.reserve(ABytes); }

private:
    // Finite values use to_chars with no precision, which gives the shortest text that reads back
    // to the same double; 32 bytes holds any such form. NaN and infinities go through
    // PromSampleValue. Every sample ends with a line feed.
    void Value(double AValue)
    {
        if (std::isfinite(AValue)) {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
            FOut.append(buf, qsizetype(r.ptr - buf));
        } else {
            FOut.append(PromSampleValue(AValue));
        }
        FOut.append('\n');
    }

    QByteArray FOut;
    // Starts empty, so a Sample called before any Family writes a line with no metric name.
    const char *FName = "";
};

// One quantity of the snapshot: its family and how to get it from a meter.
struct TQuantity
{
    const char *Name;
    const char *Type;
    const char *Help;
    // One sample is written per pair for each meter with live data; the first element is the
    // complete label text.
    std::vector<std::pair<const char *, double (*)(const TArchiveLive &)>> Phases; // phase label ("" none)
};

// The meter keeps whole kilo-units and the remainder apart: 12 and 345 give 12345.
double Wh(uint32_t AKilo, uint16_t AUnits) { return double(AKilo) * 1000.0 + double(AUnits); }

// Built once on first use; the vector's order is the order of the families in the output. The
// getters scale to base units: PmeanT 1.5 (kW) becomes 1500 W, and THDUA 3.2 (%) becomes 0.032.
const std::vector<TQuantity> &Quantities()
{
    // Powers are kept by the meter in kW / kVAr / kVA, THD in per cent.
    static const std::vector<TQuantity> q{
        {"rovav_meter_voltage_volts", "gauge", "RMS voltage of a phase.",
         {{"phase=\"L1\"", [](const TArchiveLive &L) { return double(L.Values.UrmsA); }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return double(L.Values.UrmsB); }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return double(L.Values.UrmsC); }}}},
        {"rovav_meter_current_amperes", "gauge", "RMS current of a phase or the neutral.",
         {{"phase=\"L1\"", [](const TArchiveLive &L) { return double(L.Values.IrmsA); }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return double(L.Values.IrmsB); }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return double(L.Values.IrmsC); }},
          {"phase=\"N\"", [](const TArchiveLive &L) { return double(L.Values.IrmsN); }}}},
        {"rovav_meter_active_power_watts", "gauge", "Mean active power, per phase and in total.",
         {{"phase=\"total\"", [](const TArchiveLive &L) { return L.Values.PmeanT * 1000.0; }},
          {"phase=\"L1\"", [](const TArchiveLive &L) { return L.Values.PmeanA * 1000.0; }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return L.Values.PmeanB * 1000.0; }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return L.Values.PmeanC * 1000.0; }}}},
        {"rovav_meter_reactive_power_volt_amperes_reactive", "gauge", "Mean reactive power, per phase and in total.",
         {{"phase=\"total\"", [](const TArchiveLive &L) { return L.Values.QmeanT * 1000.0; }},
          {"phase=\"L1\"", [](const TArchiveLive &L) { return L.Values.QmeanA * 1000.0; }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return L.Values.QmeanB * 1000.0; }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return L.Values.QmeanC * 1000.0; }}}},
        {"rovav_meter_apparent_power_volt_amperes", "gauge", "Mean apparent power, per phase and in total.",
         {{"phase=\"total\"", [](const TArchiveLive &L) { return L.Values.SAmeanT * 1000.0; }},
          {"phase=\"L1\"", [](const TArchiveLive &L) { return L.Values.SmeanA * 1000.0; }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return L.Values.SmeanB * 1000.0; }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return L.Values.SmeanC * 1000.0; }}}},
        {"rovav_meter_power_factor_ratio", "gauge", "Mean power factor, per phase and in total.",
         {{"phase=\"total\"", [](const TArchiveLive &L) { return double(L.Values.PFmeanT); }},
          {"phase=\"L1\"", [](const TArchiveLive &L) { return double(L.Values.PFmeanA); }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return double(L.Values.PFmeanB); }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return double(L.Values.PFmeanC); }}}},
        {"rovav_meter_voltage_thd_ratio", "gauge", "Total harmonic distortion of a phase voltage.",
         {{"phase=\"L1\"", [](const TArchiveLive &L) { return L.Values.THDUA / 100.0; }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return L.Values.THDUB / 100.0; }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return L.Values.THDUC / 100.0; }}}},
        {"rovav_meter_current_thd_ratio", "gauge", "Total harmonic distortion of a phase current.",
         {{"phase=\"L1\"", [](const TArchiveLive &L) { return L.Values.THDIA / 100.0; }},
          {"phase=\"L2\"", [](const TArchiveLive &L) { return L.Values.THDIB / 100.0; }},
          {"phase=\"L3\"", [](const TArchiveLive &L) { return L.Values.THDIC / 100.0; }}}},
        {"rovav_meter_frequency_hertz", "gauge", "Line frequency.",
         {{"", [](const TArchiveLive &L) { return double(L.Values.Freq); }}}},
        {"rovav_meter_temperature_celsius", "gauge", "Temperature inside the meter.",
         {{"", [](const TArchiveLive &L) { return double(L.Values.Temp); }}}},
        {"rovav_meter_active_energy_import_watt_hours_total", "counter", "Active energy taken from the grid.",
         {{"", [](const TArchiveLive &L) { return Wh(L.Energy.AP_energy_kWh, L.Energy.AP_energy_Wh); }}}},
        {"rovav_meter_active_energy_export_watt_hours_total", "counter", "Active energy delivered to the grid.",
         {{"", [](const TArchiveLive &L) { return Wh(L.Energy.AN_energy_kWh, L.Energy.AN_energy_Wh); }}}},
        {"rovav_meter_reactive_energy_import_inductive_var_hours_total", "counter",
         "Reactive energy, positive quadrant, while importing.",
         {{"", [](const TArchiveLive &L) { return Wh(L.Energy.AP_RP_energy_kVArh, L.Energy.AP_RP_energy_VArh); }}}},
        {"rovav_meter_reactive_energy_import_capacitive_var_hours_total", "counter",
         "Reactive energy, negative quadrant, while importing.",
         {{"", [](const TArchiveLive &L) { return Wh(L.Energy.AP_RN_energy_kVArh, L.Energy.AP_RN_energy_VArh); }}}},
        {"rovav_meter_reactive_energy_export_inductive_var_hours_total", "counter",
         "Reactive energy, positive quadrant, while exporting.",
         {{"", [](const TArchiveLive &L) { return Wh(L.Energy.AN_RP_energy_kVArh, L.Energy.AN_RP_energy_VArh); }}}},
        {"rovav_meter_reactive_energy_export_capacitive_var_hours_total", "counter",
         "Reactive energy, negative quadrant, while exporting.",
         {{"", [](const TArchiveLive &L) { return Wh(L.Energy.AN_RN_energy_kVArh, L.Energy.AN_RN_energy_VArh); }}}},
        {"rovav_meter_clock_timestamp_seconds", "gauge", "The meter's clock at the snapshot (read as UTC).",
         {{"", [](const TArchiveLive &L) {
               // A MeterTime of zero means there is no clock reading; the NaN is then printed as
               // "NaN".
               return L.MeterTime ? double(DateTimeToQt(UnpackDateTime(L.MeterTime), Qt::UTC).toSecsSinceEpoch())
                                  : std::nan("");
           }}}},
    };
    return q;
}

// Formats the mask as lowercase hex padded to four digits: 64 gives 0x0040.
QByteArray Hex(uint16_t AMask) { return QByteArray("0x") + QByteArray::number(AMask, 16).rightJustified(4, '0'); }

} // namespace

// Escapes byte by byte on the UTF-8 form. Multibyte sequences pass through unchanged, because none
// of their bytes equals backslash, quote or line feed. For example, a"b becomes a\"b.
QByteArray PromLabelValue(const QString &AValue)
{
    const QByteArray utf8 = AValue.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Checks NaN before infinity and returns the exposition spellings. Finite values get the same
// shortest round-trip form that TExposition::Value writes.
QByteArray PromSampleValue(double AValue)
{
    if (std::isnan(AValue))
        return "NaN";
    if (std::isinf(AValue))
        return AValue > 0 ? "+Inf" : "-Inf";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    return QByteArray(buf, int(r.ptr - buf));
}

// Each family is written once, with all of its samples together; each family's samples keep the
// meter order of ids.
QByteArray FormatCollectorMetrics(const TCollectorState &AState)
{
    TExposition e;
    const auto &meters = AState.Meters();
    // This is only a size hint, 8 KiB per meter plus 4 KiB for the collector lines; append grows
    // the buffer past it if needed.
    e.Reserve(qsizetype(meters.size()) * 8192 + 4096);
    // The labels of every meter, escaped once.
    std::vector<std::pair<const TCollectorMeterState *, QByteArray>> ids;
    // The pointers point into AState's meter map, so that map must not change while this function
    // runs.
    ids.reserve(meters.size());
    // The serial and caption are escaped here, once per meter, instead of once for each of the
    // many samples.
    for (const auto &[serial, m] : meters)
        ids.emplace_back(&m, "serial=\"" + PromLabelValue(m.Serial) + "\",caption=\"" + PromLabelValue(m.Caption) + '"');

    // The family loop is outermost so each family's samples stay together under its HELP and TYPE
    // lines.
    for (const TQuantity &q : Quantities()) {
        e.Family(q.Name, q.Type, q.Help);
        for (const auto &[m, id] : ids)
            if (m->HaveLive)
                for (const auto &[phase, get] : q.Phases)
                    e.Sample(id, phase, get(m->Live));
    }

    // Flags: one gauge per flag (1 set, 0 clear), named by its mask; what
    // each mask means is told once in rovav_meter_flag_info.
    struct TFlag
    {
        uint16_t Mask;
        QByteArray Label;
    };
    // Precomputes the flag="0x...." label for each mask. The current and voltage warning tables
    // both go into warningFlags, and both are tested against status_warnings.
    auto labels = [](std::span<const TDUR207FlagText> AFlags, std::vector<TFlag> &AOut) {
        for (const TDUR207FlagText &f : AFlags)
            AOut.push_back({f.mask, "flag=\"" + Hex(f.mask) + '"'});
    };
    std::vector<TFlag> errorFlags, warningFlags;
    labels(DUR207ErrorFlags(), errorFlags);
    labels(DUR207CurrentWarningFlags(), warningFlags);
    labels(DUR207VoltageWarningFlags(), warningFlags);
    // Each table entry gets one sample of value 1 that carries its group, mask and escaped text.
    // The group label goes in the meter-label slot of Sample.
    e.Family("rovav_meter_flag_info", "gauge", "What each error and warning flag means.");
    auto info = [&](const char *AGroup, std::span<const TDUR207FlagText> AFlags) {
        for (const TDUR207FlagText &f : AFlags)
            e.Sample(QByteArray("group=\"") + AGroup + '"',
                     "flag=\"" + Hex(f.mask) + "\",text=\"" + PromLabelValue(QString::fromUtf8(f.text)) + '"', 1);
    };
    info("error", DUR207ErrorFlags());
    info("warning", DUR207CurrentWarningFlags());
    info("warning", DUR207VoltageWarningFlags());
    e.Family("rovav_meter_error_flag", "gauge", "Error flag of the meter (1 set).");
    for (const auto &[m, id] : ids)
        if (m->HaveLive)
            for (const TFlag &f : errorFlags)
                e.Sample(id, f.Label, (m->Live.Values.status_errors & f.Mask) ? 1 : 0);
    e.Family("rovav_meter_warning_flag", "gauge", "Warning flag of the meter (1 set).");
    for (const auto &[m, id] : ids)
        if (m->HaveLive)
            for (const TFlag &f : warningFlags)
                e.Sample(id, f.Label, (m->Live.Values.status_warnings & f.Mask) ? 1 : 0);

    // Written for every meter, including those with no live snapshot, which are the ones likely to
    // be down.
    e.Family("rovav_meter_up", "gauge", "1 when the last read of the meter succeeded.");
    for (const auto &[m, id] : ids)
        e.Sample(id, "", m->Up ? 1 : 0);
    e.Family("rovav_meter_last_read_timestamp_seconds", "gauge", "Time of the last successful read of the meter.");
    // A LastReadUtcMs of zero is left out, not written as the 1970 epoch; milliseconds are divided
    // by 1000 to give seconds.
    for (const auto &[m, id] : ids)
        if (m->LastReadUtcMs)
            e.Sample(id, "", double(m->LastReadUtcMs) / 1000.0);
    e.Family("rovav_meter_read_errors_total", "counter", "Failed reads of the meter by kind.");
    // One sample per error kind stored for the meter; the kind text is escaped like any label
    // value.
    for (const auto &[m, id] : ids)
        for (const auto &[kind, n] : m->Errors)
            e.Sample(id, "kind=\"" + PromLabelValue(kind) + '"', double(n));
    e.Family("rovav_meter_archive_lag_seconds", "gauge",
             "How far the archive's newest P2 record is behind the meter's newest one.");
    // A NaN lag means the lag is not known, and then no sample is written.
    for (const auto &[m, id] : ids)
        if (!std::isnan(m->ArchiveLagSeconds))
            e.Sample(id, "", m->ArchiveLagSeconds);
    e.Family("rovav_meter_archive_gaps_total", "counter", "Holes in the archive found since the collector started.");
    for (const auto &[m, id] : ids)
        e.Sample(id, "", double(m->Gaps));

    // The collector-wide figures carry no labels.
    const TCollectorCounters &c = AState.Counters();
    e.Family("rovav_collector_meters", "gauge", "Meters the collector knows (with those never identified).");
    // Counts every entry of the meter map, including meters never identified.
    e.Sample(double(meters.size()));
    e.Family("rovav_collector_links", "gauge", "Connections of the device list.");
    e.Sample(c.Links);
    e.Family("rovav_collector_queue_length", "gauge", "Meters waiting to be read in the passes in flight.");
    e.Sample(c.Queue);
    e.Family("rovav_collector_batches_committed_total", "counter", "Archive transactions committed.");
    e.Sample(double(c.Batches));
    e.Family("rovav_collector_database_errors_total", "counter", "Archive failures.");
    e.Sample(double(c.DatabaseErrors));
    // Hands the buffer out without copying it.
    return e.Take();
}
