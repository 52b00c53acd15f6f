#include "CollectorMetrics.h"

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Texts.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

struct TLabel
{
    const char *Name;
    QByteArray Value;
};

class TExposition
{
public:
    void Family(const char *AName, const char *AType, const char *AHelp)
    {
        FOut += "# HELP ";
        FOut += AName;
        FOut += ' ';
        FOut += AHelp;
        FOut += "\n# TYPE ";
        FOut += AName;
        FOut += ' ';
        FOut += AType;
        FOut += '\n';
        FName = AName;
    }
    void Sample(const std::vector<TLabel> &ALabels, double AValue)
    {
        FOut += FName;
        if (!ALabels.empty()) {
            FOut += '{';
            bool first = true;
            for (const TLabel &l : ALabels) {
                if (!first)
                    FOut += ',';
                first = false;
                FOut += l.Name;
                FOut += "=\"";
                FOut += l.Value;
                FOut += '"';
            }
            FOut += '}';
        }
        FOut += ' ';
        FOut += PromSampleValue(AValue);
        FOut += '\n';
    }
    QByteArray Take() { return std::move(FOut); }
    void Reserve(qsizetype ABytes) { FOut.reserve(ABytes); }

private:
    QByteArray FOut;
    const char *FName = "";
};

// One quantity of the snapshot: its family and how to get it from a meter.
struct TQuantity
{
    const char *Name;
    const char *Type;
    const char *Help;
    std::vector<std::pair<const char *, double (*)(const TArchiveLive &)>> Phases; // phase label ("" none)
};

double Wh(uint32_t AKilo, uint16_t AUnits) { return double(AKilo) * 1000.0 + double(AUnits); }

const std::vector<TQuantity> &Quantities()
{
    // Powers are kept by the meter in kW / kVAr / kVA, THD in per cent.
    static const std::vector<TQuantity> q{
        {"rovav_meter_voltage_volts", "gauge", "RMS voltage of a phase.",
         {{"L1", [](const TArchiveLive &L) { return double(L.Values.UrmsA); }},
          {"L2", [](const TArchiveLive &L) { return double(L.Values.UrmsB); }},
          {"L3", [](const TArchiveLive &L) { return double(L.Values.UrmsC); }}}},
        {"rovav_meter_current_amperes", "gauge", "RMS current of a phase or the neutral.",
         {{"L1", [](const TArchiveLive &L) { return double(L.Values.IrmsA); }},
          {"L2", [](const TArchiveLive &L) { return double(L.Values.IrmsB); }},
          {"L3", [](const TArchiveLive &L) { return double(L.Values.IrmsC); }},
          {"N", [](const TArchiveLive &L) { return double(L.Values.IrmsN); }}}},
        {"rovav_meter_active_power_watts", "gauge", "Mean active power, per phase and in total.",
         {{"total", [](const TArchiveLive &L) { return L.Values.PmeanT * 1000.0; }},
          {"L1", [](const TArchiveLive &L) { return L.Values.PmeanA * 1000.0; }},
          {"L2", [](const TArchiveLive &L) { return L.Values.PmeanB * 1000.0; }},
          {"L3", [](const TArchiveLive &L) { return L.Values.PmeanC * 1000.0; }}}},
        {"rovav_meter_reactive_power_volt_amperes_reactive", "gauge", "Mean reactive power, per phase and in total.",
         {{"total", [](const TArchiveLive &L) { return L.Values.QmeanT * 1000.0; }},
          {"L1", [](const TArchiveLive &L) { return L.Values.QmeanA * 1000.0; }},
          {"L2", [](const TArchiveLive &L) { return L.Values.QmeanB * 1000.0; }},
          {"L3", [](const TArchiveLive &L) { return L.Values.QmeanC * 1000.0; }}}},
        {"rovav_meter_apparent_power_volt_amperes", "gauge", "Mean apparent power, per phase and in total.",
         {{"total", [](const TArchiveLive &L) { return L.Values.SAmeanT * 1000.0; }},
          {"L1", [](const TArchiveLive &L) { return L.Values.SmeanA * 1000.0; }},
          {"L2", [](const TArchiveLive &L) { return L.Values.SmeanB * 1000.0; }},
          {"L3", [](const TArchiveLive &L) { return L.Values.SmeanC * 1000.0; }}}},
        {"rovav_meter_power_factor_ratio", "gauge", "Mean power factor, per phase and in total.",
         {{"total", [](const TArchiveLive &L) { return double(L.Values.PFmeanT); }},
          {"L1", [](const TArchiveLive &L) { return double(L.Values.PFmeanA); }},
          {"L2", [](const TArchiveLive &L) { return double(L.Values.PFmeanB); }},
          {"L3", [](const TArchiveLive &L) { return double(L.Values.PFmeanC); }}}},
        {"rovav_meter_voltage_thd_ratio", "gauge", "Total harmonic distortion of a phase voltage.",
         {{"L1", [](const TArchiveLive &L) { return L.Values.THDUA / 100.0; }},
          {"L2", [](const TArchiveLive &L) { return L.Values.THDUB / 100.0; }},
          {"L3", [](const TArchiveLive &L) { return L.Values.THDUC / 100.0; }}}},
        {"rovav_meter_current_thd_ratio", "gauge", "Total harmonic distortion of a phase current.",
         {{"L1", [](const TArchiveLive &L) { return L.Values.THDIA / 100.0; }},
          {"L2", [](const TArchiveLive &L) { return L.Values.THDIB / 100.0; }},
          {"L3", [](const TArchiveLive &L) { return L.Values.THDIC / 100.0; }}}},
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
               return L.MeterTime ? double(DateTimeToQt(UnpackDateTime(L.MeterTime), Qt::UTC).toSecsSinceEpoch())
                                  : std::nan("");
           }}}},
    };
    return q;
}

QByteArray Hex(uint16_t AMask) { return QByteArray("0x") + QByteArray::number(AMask, 16).rightJustified(4, '0'); }

} // namespace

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

QByteArray FormatCollectorMetrics(const TCollectorState &AState)
{
    TExposition e;
    const auto &meters = AState.Meters();
    e.Reserve(qsizetype(meters.size()) * 6000 + 2000);
    // Identity labels of every meter, escaped once.
    std::vector<std::pair<QByteArray, QByteArray>> ids;
    ids.reserve(meters.size());
    for (const auto &[serial, m] : meters)
        ids.emplace_back(PromLabelValue(serial), PromLabelValue(m.Caption));
    auto each = [&](auto AFn) {
        size_t i = 0;
        for (const auto &[serial, m] : meters) {
            AFn(m, ids[i].first, ids[i].second);
            ++i;
        }
    };

    for (const TQuantity &q : Quantities()) {
        e.Family(q.Name, q.Type, q.Help);
        each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
            if (!M.HaveLive)
                return;
            for (const auto &[phase, get] : q.Phases) {
                if (*phase)
                    e.Sample({{"serial", S}, {"caption", C}, {"phase", phase}}, get(M.Live));
                else
                    e.Sample({{"serial", S}, {"caption", C}}, get(M.Live));
            }
        });
    }

    // Flags: one gauge per flag (1 set, 0 clear), named by its mask.
    struct TFlagFamily
    {
        const char *Name;
        const char *Help;
        std::span<const TDUR207FlagText> Flags;
        bool Errors;
    };
    const TFlagFamily flagFamilies[] = {
        {"rovav_meter_error_flag", "Error flag of the meter (1 set).", DUR207ErrorFlags(), true},
        {"rovav_meter_warning_flag", "Warning flag of the meter (1 set).", DUR207CurrentWarningFlags(), false},
    };
    for (const TFlagFamily &f : flagFamilies) {
        e.Family(f.Name, "gauge", f.Help);
        each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
            if (!M.HaveLive)
                return;
            const uint16_t bits = f.Errors ? M.Live.Values.status_errors : M.Live.Values.status_warnings;
            auto one = [&](const TDUR207FlagText &F) {
                e.Sample({{"serial", S}, {"caption", C}, {"flag", Hex(F.mask)},
                          {"text", PromLabelValue(QString::fromUtf8(F.text))}},
                         (bits & F.mask) ? 1 : 0);
            };
            for (const TDUR207FlagText &flag : f.Flags)
                one(flag);
            if (!f.Errors)
                for (const TDUR207FlagText &flag : DUR207VoltageWarningFlags())
                    one(flag);
        });
    }

    e.Family("rovav_meter_up", "gauge", "1 when the last read of the meter succeeded.");
    each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
        e.Sample({{"serial", S}, {"caption", C}}, M.Up ? 1 : 0);
    });
    e.Family("rovav_meter_last_read_timestamp_seconds", "gauge", "Time of the last successful read of the meter.");
    each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
        if (M.LastReadUtcMs)
            e.Sample({{"serial", S}, {"caption", C}}, double(M.LastReadUtcMs) / 1000.0);
    });
    e.Family("rovav_meter_read_errors_total", "counter", "Failed reads of the meter by kind.");
    each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
        for (const auto &[kind, n] : M.Errors)
            e.Sample({{"serial", S}, {"caption", C}, {"kind", PromLabelValue(kind)}}, double(n));
    });
    e.Family("rovav_meter_archive_lag_seconds", "gauge",
             "How far the archive's newest P2 record is behind the meter's newest one.");
    each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
        if (!std::isnan(M.ArchiveLagSeconds))
            e.Sample({{"serial", S}, {"caption", C}}, M.ArchiveLagSeconds);
    });
    e.Family("rovav_meter_archive_gaps_total", "counter", "Holes in the archive found since the collector started.");
    each([&](const TCollectorMeterState &M, const QByteArray &S, const QByteArray &C) {
        e.Sample({{"serial", S}, {"caption", C}}, double(M.Gaps));
    });

    const TCollectorCounters &c = AState.Counters();
    e.Family("rovav_collector_meters", "gauge", "Meters the collector knows.");
    e.Sample({}, double(meters.size()));
    e.Family("rovav_collector_links", "gauge", "Connections of the device list.");
    e.Sample({}, c.Links);
    e.Family("rovav_collector_queue_length", "gauge", "Meters waiting to be read in the passes in flight.");
    e.Sample({}, c.Queue);
    e.Family("rovav_collector_batches_committed_total", "counter", "Archive transactions committed.");
    e.Sample({}, double(c.Batches));
    e.Family("rovav_collector_database_errors_total", "counter", "Archive failures.");
    e.Sample({}, double(c.DatabaseErrors));
    return e.Take();
}
