#pragma once
// Scriptable faults of the simulated meter. A plan is parsed from the
// --faults list and asked once per received request which misbehaviour, if
// any, to show; it counts how often each fault fired so tests can tell a
// fault from a lucky pass. Not thread-safe: owned by the simulator thread.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

enum TSimTransport : uint8_t {
    stTCP = 0,
    stUDP = 1,
    stRTU = 2,
};

enum TSimFaultKind : uint8_t {
    sfkNoAnswer = 0, // request swallowed, not executed
    sfkRetry,        // the first try of a request is swallowed, its repeat answered
    sfkException,    // answered with an exception code, not executed
    sfkBadCRC,       // RTU answer with a corrupted CRC
    sfkSplit,        // TCP answer written as two segments with a pause between
    sfkWrongUnit,    // answer carries another unit id
    sfkDelay,        // answer held back
    sfkDrop,         // TCP connection closed instead of answering
};
constexpr int kSimFaultKindCount = 8;

// Thrown for a malformed --faults list; the message names the offending item.
class ESimFaultSyntax : public std::invalid_argument
{
public:
    explicit ESimFaultSyntax(const QString &AMessage) : std::invalid_argument(AMessage.toStdString()) {}
};

struct TSimFault
{
    TSimFaultKind Kind = sfkNoAnswer;
    double Probability = 1.0; // used when Count < 0
    int Count = -1;           // fires for the next Count matching requests, then never
    int FunctionCode = -1;    // -1: any function
    int Arg = 0;              // exception code or milliseconds
};

// What the transport has to do with one answer.
struct TSimFaultAction
{
    bool NoAnswer = false;
    bool Drop = false;
    bool BadCRC = false;
    bool WrongUnit = false;
    uint8_t ExceptionCode = 0; // 0 = none
    int DelayMs = 0;
    int SplitDelayMs = -1;     // -1 = answer in one piece
};

class TSimFaultPlan
{
public:
    TSimFaultPlan() = default;
    // Syntax: item[,item...]; item = kind[:arg][:p=PROB][:n=COUNT][:fc=FC]
    // with kind noanswer|retry|exception|badcrc|split|wrongunit|delay|drop;
    // arg (also code=N or ms=N) is the exception code (default 4) or the pause
    // in ms (delay default 500, split default 100). Without p and n a fault
    // fires on every matching request.
    static TSimFaultPlan Parse(const QString &AList);
    static QString KindName(TSimFaultKind AKind);

    void SetSeed(uint32_t ASeed) { FRandom.seed(ASeed); }
    void Add(const TSimFault &AFault) { FFaults.push_back(AFault); }
    bool IsEmpty() const { return FFaults.empty(); }
    const std::vector<TSimFault> &Faults() const { return FFaults; }

    // Decides the faults for one request addressed to this meter. AKey
    // identifies the request (unit id and PDU) so a repeat is recognised.
    TSimFaultAction Decide(uint8_t AFunctionCode, TSimTransport ATransport, const QByteArray &AKey);

    // How often a fault of this kind fired.
    int Fired(TSimFaultKind AKind) const { return FFired[AKind]; }

private:
    bool Fires(TSimFault &AFault);

    std::vector<TSimFault> FFaults;
    std::array<int, kSimFaultKindCount> FFired{};
    QByteArray FRetryKey; // request whose first try was swallowed
    std::mt19937 FRandom{1};
};
