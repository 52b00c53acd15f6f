/*
 * Turns meter answers into history entries, event marks and CSV rows, leaving every read to the
 * caller. OnStatus and OnAnswer hand the reading chain's next step back. OnAnswer stores a pending
 * null point first, then the answer itself, and only afterwards replaces the newest record, so
 * Store passes the history the earlier record's warnings.
 */
#include "pages/VAWLiveData.h"

#include "meter/DUR207Texts.h"

void TVAWLiveData::ClearValues()
{
    History.Clear();
    Reader.Clear();
    FMsrValues = {};
    Scale.Clear();
}

TMFileReader::TStep TVAWLiveData::OnStatus(const TDUR207_status &AStatus, TDateTime ANow)
{
    return Reader.OnStatus(AStatus, ANow, History.NewestDT());
}

QString TVAWLiveData::EventText(const TMeasurementHistory::TStoreResult &AResult)
{
    const QString warnings = EventFlagsText(AResult.NewWarnings);
    if (!AResult.Restart)
        return warnings;
    return warnings.isEmpty() ? QStringLiteral("RESTART") : QStringLiteral("RESTART, ") + warnings;
}

void TVAWLiveData::Store(const TDUR207_measurement_values &AData, bool ANullPoint, TDateTime ANow,
                         TAnswerResult &AResult)
{
    // An entry the history does not store adds nothing: no count, no event mark, no log row.
    const auto r = History.StoreValues(AData, ANullPoint, FMsrValues.status_warnings, ANow);
    if (!r.Stored)
        return;
    ++AResult.StoredCount;
    if (r.HasEvent()) {
        const QString text = EventText(r);
        if (!text.isEmpty())
            AResult.Events.push_back({r.dt, text});
    }
    // After one log failure within this answer no further rows are tried; the recording is
    // stopped, and the caller learns of it through LogError.
    if (Log.IsActive() && AResult.LogError.isEmpty()) {
        try {
            Log.WriteLogRow(AData, r.dt, Scale);
        } catch (const EMeasurementLogError &e) {
            AResult.LogError = e.Message();
            Log.StopLog();
        }
    }
}

TVAWLiveData::TAnswerResult TVAWLiveData::OnAnswer(bool AValid, TMBCBError AErrorCode,
                                                   const TDUR207_measurement_values &AData,
                                                   const TDUR207_status &ACachedStatus, TDateTime ANow)
{
    TAnswerResult result;
    if (!AValid) {
        result.Step = Reader.OnFailure(AErrorCode);
        return result;
    }
    // The null point goes in before the real sample, built from the same data and time.
    if (Reader.TakeNullPoint())
        Store(AData, true, ANow, result);
    Store(AData, false, ANow, result);
    FMsrValues = AData;
    result.Step = Reader.OnAnswer(ACachedStatus);
    return result;
}
