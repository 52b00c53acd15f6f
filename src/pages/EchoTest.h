#pragma once

#include <QString>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

// State and statistics of the Status page's communication test: an endless
// series of echo transactions with random data, one in flight at a time.
// Plain value class without timers or I/O; the page feeds it the tick counts
// and the echo answers. UI thread only.
class TEchoTest
{
public:
    static constexpr int kMaxRegisters = 120;
    static constexpr int kMinRegisters = 5;
    static constexpr int kMarkerRegisters = 5;
    // While the test runs polling is off; every 16th echo also refreshes the
    // status fields.
    static constexpr int kStatusReadInterval = 16;

    void Start(uint32_t ASeed);
    void Stop() { FTestActive = false; }
    bool Active() const { return FTestActive; }

    // Prepares the next echo of ALength registers (clamped to 5..120) sent at
    // tick ANowMs and returns the registers to send.
    std::span<const uint16_t> NextEcho(int ALength, uint32_t ANowMs);
    // True when the echo just prepared is one after which the status reads
    // are queued.
    bool StatusReadsDue() const { return FTransCount > 0 && FTransCount % kStatusReadInterval == 0; }

    // The answer of the echo in flight: AValid is the page's ValidResponse,
    // AData the returned registers. Returns whether the echo was good.
    bool Complete(bool AValid, std::span<const uint16_t> AData, uint32_t ANowMs);

    // "Transakce / ztráty:", "Doba transakce:" and the list of lost echoes.
    QString CountText() const;
    QString DurationText() const;
    QString LossText() const { return FLossText; }

    int32_t TransCount() const { return FTransCount; }
    int32_t TransErrors() const { return FTransErrors; }
    int32_t TransGood() const { return FTransGood; }
    uint32_t DurMin() const { return FTransDurMin; }
    uint32_t DurMax() const { return FTransDurMax; }
    uint32_t DurAvg() const { return FTransDurAvg; }
    uint16_t TransLen() const { return FTransLen; }

    // The first five registers read "--TEST" and four decimal digits of
    // ATransCount mod 10000 on the line.
    static void WriteMarker(std::span<uint16_t> AData, int32_t ATransCount);

private:
    bool FTestActive = false;
    std::vector<uint16_t> FTestData;
    uint32_t FTransTicks = 0;
    int32_t FTransCount = 0;
    uint16_t FTransLen = 0;
    int32_t FTransErrors = 0;
    uint32_t FTransDurMin = 0xFFFFFFFFu;
    uint32_t FTransDurMax = 0;
    uint32_t FTransDurAvg = 0;
    uint64_t FTransDurTotal = 0;
    int32_t FTransGood = 0;
    QString FLossText;
    std::mt19937 FRandom;
};
