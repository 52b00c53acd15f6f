#pragma once
// Everything the live values page knows besides its widgets: the display
// scale, the history read from the meter's measurement ring, the reading
// chain and the CSV recording, wired as the page and rovav-cli both need
// them. The owner sends the reads the returned steps ask for and passes
// every answer back; nothing here talks to the meter or waits.
//
// Not thread-safe; lives on the thread that receives the meter answers.

#include "pages/MFileReader.h"
#include "pages/MeasurementHistory.h"
#include "pages/MeasurementLog.h"
#include "pages/VAWMeasure.h"

#include <QString>

#include <vector>

class TVAWLiveData
{
public:
    struct TEvent
    {
        TDateTime dt = 0;
        QString Text; // "RESTART" and/or the newly set warnings
    };
    struct TAnswerResult
    {
        TMFileReader::TStep Step;    // what to send next
        int StoredCount = 0;         // entries added to the history
        std::vector<TEvent> Events;  // event marks for the time chart
        QString LogError;            // set when the recording failed and was stopped
    };

    explicit TVAWLiveData(int AMaxValues = TMeasurementHistory::kMaxValues) : History(AMaxValues) {}

    // The page's clearing: history, reading chain, newest record and scale.
    // A running recording continues.
    void ClearValues();

    // After an accepted status; nsNone when the meter has no ring.
    TMFileReader::TStep OnStatus(const TDUR207_status &AStatus, TDateTime ANow);
    // After a measurement-ring answer; AValid is the caller's ValidResponse.
    TAnswerResult OnAnswer(bool AValid, TMBCBError AErrorCode, const TDUR207_measurement_values &AData,
                           const TDUR207_status &ACachedStatus, TDateTime ANow);

    // Text of the event mark of a stored sample; empty when there is none.
    static QString EventText(const TMeasurementHistory::TStoreResult &AResult);

    TVAWScale Scale;
    TMeasurementHistory History;
    TMFileReader Reader;
    TMeasurementLog Log;
    TDUR207_measurement_values FMsrValues{}; // newest record, shown in the table

private:
    void Store(const TDUR207_measurement_values &AData, bool ANullPoint, TDateTime ANow, TAnswerResult &AResult);
};
