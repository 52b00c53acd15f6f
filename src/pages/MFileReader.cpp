#include "pages/MFileReader.h"

#include <cmath>

void TMFileReader::Clear()
{
    FMFileLastIndex = -1;
    FErrorCount = 0;
    FAddNullPoint = false;
}

TMFileReader::TStep TMFileReader::OnStatus(const TDUR207_status &AStatus, TDateTime ANow, TDateTime ANewestDT)
{
    const int n = AStatus.mfile_rec_count;
    if (n == 0)
        return {};
    // The history keeps whole milliseconds; rounding keeps a span of exactly
    // n periods from reading as one less.
    const double elapsedMs = std::round((ANow - ANewestDT) * kMSecsPerDay);
    // Compared as a double: with an empty history the quotient does not fit an int.
    const double elapsed = std::trunc(elapsedMs / kMeterPeriodMs);
    if (FMFileLastIndex < 0 || FMFileLastIndex >= n || elapsed > n) {
        FMFileLastIndex = (AStatus.mfile_last_index + 1) % n;
        FAddNullPoint = true;
    } else if (FMFileLastIndex == AStatus.mfile_last_index) {
        // Nothing new since the record read last (a status soon after the
        // previous one): the next index still holds an old record, and
        // following it would read the whole ring round to this one again.
        return {};
    } else {
        FMFileLastIndex = (FMFileLastIndex + 1) % n;
    }
    return {nsRead, FMFileLastIndex};
}

bool TMFileReader::TakeNullPoint()
{
    const bool gap = FAddNullPoint;
    FAddNullPoint = false;
    return gap;
}

TMFileReader::TStep TMFileReader::OnAnswer(const TDUR207_status &ACachedStatus)
{
    FErrorCount = 0;
    const int n = ACachedStatus.mfile_rec_count;
    const int last = ACachedStatus.mfile_last_index;
    if (n != 0 && last < n && last != FMFileLastIndex) {
        FMFileLastIndex = (FMFileLastIndex + 1) % n;
        return {nsRead, FMFileLastIndex};
    }
    return {nsShow, -1};
}

TMFileReader::TStep TMFileReader::OnFailure(TMBCBError AErrorCode)
{
    ++FErrorCount;
    // The page may have been cleared while the read was under way.
    if (FMFileLastIndex >= 0 && FErrorCount <= kMaxRetries && MBErrorRetryable(AErrorCode))
        return {nsRead, FMFileLastIndex};
    return {};
}
