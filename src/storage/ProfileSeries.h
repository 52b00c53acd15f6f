#pragma once
// The Data page's chart content for the loaded records of one profile and
// one measurement group, without a widget: the series and their captions,
// the points of every series (a NaN value is a null point where the line
// breaks), the event marks with their texts, the limit lines from the
// meter's configuration and the chart's titles. The widget only draws what
// it gets here, so everything a user sees in the chart is tested directly.
//
// Also home of the value rules that chart and tables share: energy values,
// power factor, the P1 item walk with its time anchoring.
//
// Plain functions and value types; callable from any thread.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"
#include "pages/ChartAxis.h"
#include "storage/ProfileView.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Drawing order from back to front.
enum TPSSeries : uint8_t {
    pssArea1 = 0,
    pssArea2,
    pssArea3,
    pssLine1,
    pssLine2,
    pssLine3,
    pssTotal,
    pssLimitTop,
    pssLimitMax,
    pssLimitMin,
    pssEvents,
};
constexpr int kPSSeriesCount = 11;

// The caption that marks a series as not used by the group.
inline const QString kPSNotUsed = QStringLiteral("NaN");

// Default colours as 0x00BBGGRR integers (the settings' form).
uint32_t PSDefaultColor(TPSSeries ASeries);
// The settings key of a series' colour ("ColorLine1" …); empty for events.
QString PSColorKey(TPSSeries ASeries);

using TPSCaptions = std::array<QString, kPSSeriesCount>;
TPSCaptions PSSeriesCaptions(uint32_t AFileID, TPSGroup AGroup);

// ---- Values shared by chart and tables ----

// Whole part + remainder / 1000 of an energy register pair.
enum TPSEnergy : uint8_t { pseAP, pseAP_RP, pseAP_RN, pseAN, pseAN_RP, pseAN_RN };
double PSEnergyValue(const TDUR207_energy &AEnergy, TPSEnergy AWhich);
// The energy format: "%.0f" from 1000, "%.1f" from 100, "%.2f" from 10, else "%.3f".
QString PSEnergyText(const TDUR207_energy &AEnergy, TPSEnergy AWhich);
// cos(arctan(Q / P)); none when P is 0.
std::optional<double> PSPowerFactor(double AP, double AQ);
// "%.3f" of the power factor of two register pairs taken in Wh / VArh;
// empty when P is 0.
QString PSPowerFactorText(const TDUR207_energy &AEnergy, TPSEnergy AP, TPSEnergy AQ);
// The decimal number, empty when 0.
QString PSCountText(unsigned ACount);
// "Výpadek(3), Podpětí": the counted events of an aggregated record.
QString PSAggregatedEventsText(const TDUR207_metering_agg_cnt &ACnt);
// The value a group feeds into a series from one aggregated record; none
// when the group leaves the series empty (or the power factor has P = 0).
std::optional<double> PSAggregatedValue(const TDUR207_filerec_aggregated &ARec, TPSGroup AGroup,
                                        TPSSeries ASeries);

// ---- Limit lines ----

// The meter figures the limit lines derive from.
struct TPSLimitBase
{
    double U = 0, I = 0, Pmax = 0, Pph = 0, Ic = 0, Sph = 0, Stot = 0, Uc = 0;
};
// U of the measured circuit: VTR x nominal voltage (100 or 100/sqrt(3) for
// a 57 V meter in 3-wire / 4-wire mode). Shared with the statistics page.
double PSNominalCircuitVoltage(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);
TPSLimitBase PSLimitBase(const TDUR207_config_user &AUser, const TDUR207_config_factory &AFactory);

struct TPSLimits
{
    double Top = 0; // the measuring ceiling ("Strop měření")
    double Max = 0;
    double Min = 0;
};
// 0 means the line is not drawn.
TPSLimits PSLimitValues(uint32_t AFileID, TPSGroup AGroup, const TDUR207_config_user &AUser,
                        const TDUR207_config_factory &AFactory);

// ---- P1 item walk ----

// One timed item of the stream profile, in walk order. Items before the
// first tick item have no time and are not listed.
struct TPSStreamItem
{
    TDateTime Time = 0;
    uint8_t Id = 0;
    uint32_t Raw = 0;  // the value's four bytes as u32
    float Value = 0;   // the same bytes as f32 (ids 0..35)
    uint32_t Tick = 0; // the latest tick item's value
};
float PSItemFloat(const TDUR207_mstream_item &AItem);
uint32_t PSItemU32(const TDUR207_mstream_item &AItem);
// Walks the items of the records in order; the anchoring state runs across
// records. A record's count above 47 is taken as 47. Tick items themselves
// are listed too (they carry the time they set).
std::vector<TPSStreamItem> PSWalkStream(const std::vector<TDUR207_filerec_mstream> &ARecords);

// The items that produce a text, with it: every value item ("%f" of its
// value) and every event item whose text is not empty (the warning bits new
// against the previous event item, "RESTART" in front after a meter
// restart). Chart and table of P1 are both made from this list.
struct TPSStreamText
{
    TPSStreamItem Item;
    QString Text;
};
std::vector<TPSStreamText> PSStreamTexts(const std::vector<TPSStreamItem> &AItems);

// ---- Chart ----

struct TPSPoint
{
    TDateTime X = 0;
    double Y = 0; // NaN: a null point (the line breaks here)
};

struct TPSChartData
{
    TPSCaptions Captions;
    std::array<std::vector<TPSPoint>, kPSSeriesCount> Points;
    std::vector<QString> EventTexts; // one per point of pssEvents
    QString Title, SubTitle, Foot, SubFoot;
    QString AxisFormat;   // bottom axis labels
    double AxisStep = 0;  // bottom axis increment, days
    TDateTime AxisFrom = 0, AxisTo = 0;
    TPSLimits Limits;

    // In the legend (the events series never is).
    bool Listed(TPSSeries ASeries) const
    {
        return ASeries != pssEvents && Captions[ASeries] != kPSNotUsed;
    }
};

// Everything the drawing needs besides the records.
struct TPSChartInput
{
    uint32_t FileID = 2;
    TPSGroup Group = psgVoltage;
    TDateTime ViewFrom = 0, ViewTo = 0;
    QString Description; // the meter's description for the title
    TDUR207_config_user ConfigUser{};
    TDUR207_config_factory ConfigFactory{};
};

// The prepared, empty views (titles, captions, axis format) of a profile
// and group.
TPSChartData PSPrepareChart(const TPSChartInput &AInput);
// The chart of loaded records: P2..P4 from AAgg, P1 from AStream.
TPSChartData PSBuildChart(const TPSChartInput &AInput, const std::vector<TDUR207_filerec_aggregated> &AAgg,
                          const std::vector<TDUR207_filerec_mstream> &AStream);

// Which series the legend shows (switched on); the total starts off.
using TPSShown = std::array<bool, kPSSeriesCount>;
TPSShown PSInitiallyShown();

// The left axis scaled to the listed series that are switched on, but the
// ceiling and the events (rounded out to a 1/2/5 step); the ceiling is drawn
// only when it lies above 0 and below that maximum.
using TPSAxisRange = TChartAxisRange;
TPSAxisRange PSLeftAxisRange(const TPSChartData &AChart, const TPSShown &AShown);
bool PSCeilingVisible(const TPSChartData &AChart, const TPSShown &AShown);

// The hover time format per profile: "h:mm:ss" (P1), "h:mm", "d.m.", "d.m. yyyy".
QString PSHoverTimeFormat(uint32_t AFileID);
