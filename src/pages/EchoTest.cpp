/*
 * Keeps the echo test's bookkeeping. Start resets every counter and seeds the generator; NextEcho
 * fills the buffer with random registers, stamps the marker over the first five and records the
 * send tick; Complete compares the answer with that buffer and updates counts, timings and the
 * loss list. Calls must alternate NextEcho then Complete, because Complete measures against the
 * tick and buffer of the echo prepared last.
 */
#include "pages/EchoTest.h"

#include <algorithm>

void TEchoTest::Start(uint32_t ASeed)
{
    FTestData.assign(kMaxRegisters, 0);
    FTransCount = 0;
    FTransErrors = 0;
    FTransGood = 0;
    FTransDurMax = 0;
    FTransDurAvg = 0;
    FTransDurTotal = 0;
    // Starts at the largest value so the first answer sets it; before any answer DurationText
    // shows 4294967295.
    FTransDurMin = 0xFFFFFFFFu;
    FLossText.clear();
    FRandom.seed(ASeed);
    FTestActive = true;
}

void TEchoTest::WriteMarker(std::span<uint16_t> AData, int32_t ATransCount)
{
    // Folds any count, negative ones too, into 0..9999: 12345 gives 2345 and -1 gives 9999.
    const int n = static_cast<int>(((ATransCount % 10000) + 10000) % 10000);
    const auto digit = [](int AValue) { return static_cast<uint16_t>('0' + AValue % 10); };
    const uint16_t marker[kMarkerRegisters] = {
        0x2D2D, 0x5445, 0x5354,
        static_cast<uint16_t>(digit(n / 1000) << 8 | digit(n / 100)),
        static_cast<uint16_t>(digit(n / 10) << 8 | digit(n)),
    };
    // A span shorter than the marker gets only its leading registers; NextEcho never asks for
    // fewer than five.
    std::copy_n(marker, std::min<size_t>(kMarkerRegisters, AData.size()), AData.begin());
}

std::span<const uint16_t> TEchoTest::NextEcho(int ALength, uint32_t ANowMs)
{
    // Covers NextEcho called before Start, which would otherwise write into an empty vector.
    if (FTestData.size() != kMaxRegisters)
        FTestData.assign(kMaxRegisters, 0);
    FTransCount += 1;
    FTransLen = static_cast<uint16_t>(std::clamp(ALength, kMinRegisters, kMaxRegisters));
    std::uniform_int_distribution<int> values(0, 65534);
    for (int i = 0; i < FTransLen; ++i)
        FTestData[i] = static_cast<uint16_t>(values(FRandom));
    WriteMarker(std::span<uint16_t>(FTestData.data(), FTransLen), FTransCount);
    FTransTicks = ANowMs;
    return {FTestData.data(), FTransLen};
}

bool TEchoTest::Complete(bool AValid, std::span<const uint16_t> AData, uint32_t ANowMs)
{
    bool good = AValid && AData.size() == FTransLen;
    // Unsigned subtraction gives the right elapsed time across a wrap: sent at 4294967290,
    // answered at 10, d is 16.
    const uint32_t d = ANowMs - FTransTicks; // tick counter may wrap
    FTransDurMin = std::min(FTransDurMin, d);
    if (good)
        good = std::equal(AData.begin(), AData.end(), FTestData.begin());
    if (good) {
        FTransDurMax = std::max(FTransDurMax, d);
        FTransDurTotal += d;
        // FTransGood is counted before the division, so it is at least 1; adding half of it rounds
        // to nearest, e.g. total 25 ms over 2 echoes gives 13.
        FTransGood += 1;
        // Mean of the good round trips: a lost echo has no round trip, so it
        // must not dilute the average.
        FTransDurAvg = static_cast<uint32_t>((FTransDurTotal + FTransGood / 2) / FTransGood);
    } else {
        FTransErrors += 1;
        // Each lost echo's number is appended with a trailing space.
        FLossText += QStringLiteral("%1 ").arg(FTransCount);
    }
    return good;
}

QString TEchoTest::CountText() const
{
    return QStringLiteral("%1 / %2").arg(FTransCount).arg(FTransErrors);
}

QString TEchoTest::DurationText() const
{
    return QStringLiteral("%1 / %2 / %3 ms").arg(FTransDurMin).arg(FTransDurAvg).arg(FTransDurMax);
}
