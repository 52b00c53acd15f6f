#pragma once
// TBusScanner: finds the DUR207 meters on one link (a serial line tried at
// several baud rates and parities, or one Modbus TCP/UDP gateway) by asking
// every unit id of a range for its factory identity block. A silent unit id
// costs one short timeout: the wire time of the request and of the answer
// plus 3.5 characters of line silence, plus the user's margin.
//
// Threading: lives on the thread that creates it, which must run its event
// loop. It owns its own Modbus client (completions handed to this thread)
// and keeps one request in flight; Stop breaks it, so the scan ends within
// one per-address timeout. The port is closed when the scan ends, so the
// line is free for the viewer's own connection again.

#include "modbus/ModbusTypes.h"
#include "modbus/SerialPortTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class TModBusClient;
class TQALList;

// Caller errors of a scan start (bad range, no setting, no host); fixed text.
class EBusScanError : public std::runtime_error
{
public:
    explicit EBusScanError(const QString &AMessage) : std::runtime_error(AMessage.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

struct TBusScanSetting
{
    TComPortBaudRate Baud = br115200;
    TComPortParity Parity = ptNONE;
    bool operator==(const TBusScanSetting &) const = default;
};

struct TBusScanOptions
{
    TModbusPortType PortType = mbpSerial;
    QString Device;                        // serial line
    std::vector<TBusScanSetting> Settings; // serial line: each tried in turn
    QString Host;                          // TCP / UDP
    uint16_t Port = 502;
    uint8_t FirstUnit = 1;
    uint8_t LastUnit = 247;
    int MarginMs = -1; // -1: DefaultMarginMs of the port type
    // Skip the settings after the one on which the first meter answered
    // (that setting is still scanned to the end of the range).
    bool StopAtFirst = false;
};

// One meter that answered.
struct TBusScanHit
{
    uint8_t UnitID = 0;
    TBusScanSetting Setting; // serial line only
    QString Vendor;
    QString Product;
    uint32_t SerialNumber = 0;
    uint32_t FirmwareRevision = 0;
    uint32_t ProtocolRevision = 0;
    double RoundTripMs = 0;
};

struct TBusScanProgress
{
    int SettingIndex = 0; // into the ordered settings (0 on TCP/UDP)
    int SettingCount = 1;
    uint8_t UnitID = 0;   // being asked now
    int Done = 0;         // addresses asked so far, over all settings
    int Total = 0;        // addresses of the whole scan
    int Found = 0;
    qint64 TimeLeftMs = 0; // upper bound: every address left stays silent
};

class TBusScanner : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRequestChars = 8;      // unit, FC 3, address, count, CRC
    static constexpr int kAnswerChars = 5 + 56;  // unit, FC, byte count, 28 registers, CRC
    static constexpr int kLineSilenceMs = 20;    // the master's pause before each request
    static constexpr int kDefaultSerialMarginMs = 50;
    static constexpr int kDefaultNetMarginMs = 200;

    explicit TBusScanner(QObject *AParent = nullptr);
    ~TBusScanner() override;

    // Bits of one character on the line: start, 8 data, parity, 1 stop.
    static int CharBits(TComPortParity AParity);
    // Time of AChars characters on the wire, in ms.
    static double WireMs(const TBusScanSetting &ASetting, int AChars);
    // Per-address timeout: request and answer on the wire plus 3.5
    // characters of silence, rounded up, plus AMarginMs.
    static uint32_t AddressTimeoutMs(const TBusScanSetting &ASetting, int AMarginMs);
    static int DefaultMarginMs(TModbusPortType AType);
    // The settings in the order they are tried: the meter's factory setting
    // (115200 Bd) first, then the usual Modbus rates 19200 and 9600, then
    // the rest from fast to slow; per rate none, even, odd parity. Repeated
    // settings are dropped.
    static std::vector<TBusScanSetting> OrderSettings(std::vector<TBusScanSetting> ASettings);

    // Throws EBusScanError for bad options; the first request goes out
    // once the port is open.
    void Start(const TBusScanOptions &AOptions);
    // Ends the scan: the request on the line is broken, finished follows.
    void Stop();
    bool Running() const { return FRunning; }
    const std::vector<TBusScanHit> &Hits() const { return FHits; }
    const TBusScanOptions &Options() const { return FOptions; }
    qint64 ElapsedMs() const { return FElapsed.isValid() ? FElapsed.elapsed() : 0; }
    // Requests sent so far in this scan.
    int RequestsSent() const { return FSent; }
    // The error of finished() as the user interface shows it (the scanner's
    // own text translated, a transport's text as it is).
    static QString ShownError(const QString &AError);

signals:
    void progress(const TBusScanProgress &AProgress);
    void found(const TBusScanHit &AHit);
    // AError: why the scan could not go on (port failed to open), else empty.
    void finished(bool AStopped, const QString &AError);

private:
    void OpenSetting();
    void AskNext();
    void OnAnswer(uint8_t AUnit, TMBCBError ACode, const std::vector<uint16_t> &AValues);
    void NextSetting();
    void Finish(bool AStopped, const QString &AError);
    TBusScanProgress MakeProgress() const;
    uint32_t TimeoutOf(int ASettingIndex) const;

    TBusScanOptions FOptions;
    std::unique_ptr<TModBusClient> FClient;
    std::vector<TBusScanHit> FHits;
    QElapsedTimer FElapsed;
    qint64 FSendNs = 0;     // on FElapsed: when the request in flight went out
    qint64 FLineFreeNs = 0; // on FElapsed: end of the silence after the last answer
    int FSetting = 0;
    int FSettingCount = 1;
    int FUnit = 1;
    int FDone = 0;
    int FSent = 0;
    bool FFoundOnSetting = false;
    bool FRetried = false; // the address in flight is asked a second time
    bool FRunning = false;
    bool FStopping = false;
    uint64_t FGeneration = 0; // answers of an earlier scan are ignored
};

// Caption of a device-list entry for a found meter: "<product> <serial>".
QString BusScanCaption(const TBusScanHit &AHit);
// True when an entry of AList already names this serial number (as a whole
// word of its caption, as BusScanCaption writes it).
bool BusScanListHasSerial(const TQALList &AList, uint32_t ASerialNumber);
// Appends one entry per hit (the link of AOptions, the hit's unit id and
// setting), skipping serial numbers already in the list or among the hits
// added before. Returns the number of entries added.
int BusScanAddToList(TQALList &AList, const TBusScanOptions &AOptions, const std::vector<TBusScanHit> &AHits);
