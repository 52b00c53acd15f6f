#pragma once
// Which record of the meter's measurement ring to read next. The meter
// appends a record every 320 ms to a ring of mfile_rec_count entries; the
// reader follows it from one status answer to the next, one record at a
// time, and starts again from the oldest record of the ring (leaving a gap)
// when it fell behind by more than the ring holds. Driven by the answers;
// it sends nothing itself.

#include "meter/DUR207DateTime.h"
#include "meter/DUR207Records.h"
#include "modbus/ModbusTypes.h"

class TMFileReader
{
public:
    static constexpr int kMeterPeriodMs = 320;
    // Transport failures of one record are read again at most this often.
    static constexpr int kMaxRetries = 2;

    enum TNextStep { nsNone, nsRead, nsShow };
    struct TStep
    {
        TNextStep Next = nsNone;
        int RecNo = -1; // for nsRead
    };

    void Clear();

    // After an accepted status. ANewestDT is the dt of the newest history
    // entry (0 when empty). nsRead of the record to ask for, or nsNone when
    // the meter has no ring.
    TStep OnStatus(const TDUR207_status &AStatus, TDateTime ANow, TDateTime ANewestDT);
    // Once per accepted answer, before it is stored: whether it is to be
    // preceded by a gap entry.
    bool TakeNullPoint();
    // After an accepted answer has been stored: the next missing record, or
    // nsShow when the ring has been caught up with (by the cached status).
    TStep OnAnswer(const TDUR207_status &ACachedStatus);
    // After a rejected answer: the same record again after transport
    // errors, at most twice in a row; nsNone leaves the chain until the next
    // status.
    TStep OnFailure(TMBCBError AErrorCode);

    int FMFileLastIndex = -1;
    int FErrorCount = 0;
    bool FAddNullPoint = false;
};
