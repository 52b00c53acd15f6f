#pragma once
// Point data of the live values time chart and bar chart, kept apart from
// the widgets that paint them. The time chart holds at most one point per
// history entry; each update drops the points whose entries the history
// has overwritten and appends only the entries it does not have yet, so a
// 250 ms tick costs the new points, not the whole series.
//
// Not thread-safe; owned by the page.

#include "meter/DUR207DateTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class TMeasurementHistory;
class TVAWScale;

struct TChartPoint
{
    double X = 0; // date-time
    double Y = 0;
    bool Gap = false; // the line breaks before this point
};

// A series of points with the history sequence number of its first point;
// points leave at the front and arrive at the back.
class TChartSeriesData
{
public:
    int Count() const { return static_cast<int>(FPoints.size() - FHead); }
    const TChartPoint &At(int AIndex) const { return FPoints[FHead + AIndex]; }
    uint64_t FirstSequence() const { return FFirstSeq; }
    uint64_t NextSequence() const { return FFirstSeq + Count(); }

    void Clear(uint64_t AFirstSequence = 0);
    void Append(const TChartPoint &APoint) { FPoints.push_back(APoint); }
    // Drops the points of entries older than AOldestSequence.
    void DropBefore(uint64_t AOldestSequence);
    // Index of the first point with X >= AX (binary search; X never falls).
    int LowerBound(double AX) const;

private:
    std::vector<TChartPoint> FPoints;
    std::size_t FHead = 0;
    uint64_t FFirstSeq = 0;
};

struct TChartEvent
{
    double X = 0;
    QString Text;
};

class TVAWChartData
{
public:
    static constexpr int kLineCount = 4; // L1, L2, L3, Total
    static constexpr int kPointsPerPage = 2500;
    static constexpr double kEventY = 0.05; // on the right axis 0..1

    // Empties value lines, limit lines, events and bars.
    void Clear();
    // Empties the value lines only (a new group or scale).
    void ClearLines();

    // The chart update from the history: bars to the newest values, old
    // points dropped, missing points appended (Total only in the groups
    // that have it), limit lines across the history where above 0.
    // Returns the number of points appended to the first line.
    int Update(const TMeasurementHistory &AHistory, const TVAWScale &AScale, int AGroup, double ALimitMinimal,
               double ALimitMaximal);
    void AddEvent(double AX, const QString &AText);

    // Lowest and highest value that the shown series reach between AX0 and
    // AX1: the shown lines' points in that range (gaps and non-finite values
    // skipped) and the shown limit lines where above 0. first > second when
    // nothing is shown there.
    struct TShown
    {
        std::array<bool, kLineCount> Lines{true, true, true, true};
        bool LimitMaximal = true;
        bool LimitMinimal = true;
    };
    std::pair<double, double> ValueRange(double AX0, double AX1, const TShown &AShown) const;

    // Pages of at most kPointsPerPage points of the first line, numbered
    // from 1; at least one page.
    int PageCount() const;
    // Index range [first, last) of the points of APage.
    std::pair<int, int> PageRange(int APage) const;
    // X range of APage; equal ends when the page has fewer than 2 points.
    std::pair<double, double> PageXRange(int APage) const;

    std::array<TChartSeriesData, kLineCount> Lines;
    std::vector<TChartEvent> Events;
    std::array<double, 3> Bars{};
    // Two-point limit lines from LimitX0 to LimitX1; a value of 0 means no line.
    double LimitMinimal = 0;
    double LimitMaximal = 0;
    double LimitX0 = 0;
    double LimitX1 = 0;
};
