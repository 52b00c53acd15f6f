#pragma once
// TCollectorMqtt: the collector's live data on an MQTT broker, for home
// and building automation. Per meter (by serial):
//   rovav/<serial>/state         the latest snapshot as one JSON object (retained)
//   rovav/<serial>/availability  online / offline (retained)
//   homeassistant/sensor/rovav_<serial>_<quantity>/config  discovery (retained)
// and rovav/collector/availability: online, or offline as the collector's
// last will when it vanishes without a goodbye.
//
// Threading: the object lives on the collector's thread and publishes from
// there; libmosquitto runs its network loop on its own thread
// (mosquitto_loop_start), which also reconnects with a growing delay. Its
// callbacks only hand the news to the collector's thread. That thread is
// never blocked by a slow or absent broker, and the archive goes on
// meanwhile; a socket notifier in the Qt loop would have needed its own
// reconnect timers and write-readiness handling for the same result.

#include "CollectorState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <set>

struct mosquitto;

struct TMqttSettings
{
    QString Host;
    int Port = 1883;
    bool Tls = false;
    QString CaFile;
    QString User;
    QString Password;
};

// Parses mqtt://HOST[:PORT] / mqtts://HOST[:PORT] (default ports 1883 / 8883);
// false with AError set otherwise.
bool ParseMqttUrl(const QString &AUrl, TMqttSettings &ASettings, QString *AError);
// Reads "user NAME" and "password SECRET" lines; refused (false, AError)
// unless the file is readable by its owner only.
bool ReadMqttCredentials(const QString &AFile, TMqttSettings &ASettings, QString *AError);

// The JSON state of a snapshot: values in the units the discovery names.
QJsonObject MqttStateJson(const TCollectorMeterState &AMeter);
// The discovery configs of a meter: (topic, JSON payload) each.
std::vector<std::pair<QString, QByteArray>> MqttDiscovery(const TCollectorMeterState &AMeter);

class TCollectorMqtt : public QObject
{
    Q_OBJECT
public:
    TCollectorMqtt(TMqttSettings ASettings, TCollectorState &AState, std::function<void(const QString &)> AOut,
                   std::function<void(const QString &)> AErr, QObject *AParent = nullptr);
    ~TCollectorMqtt() override;

    // Starts connecting; false with AError when the client cannot be set up
    // (TLS files, bad settings). A broker that is not there is retried.
    bool Start(QString *AError);
    // Says offline for the collector and every meter, then disconnects.
    void Stop();
    bool Connected() const { return FConnected.load(); }
    // Messages handed to the library so far.
    uint64_t Published() const { return FPublished; }

    // Publishes one meter's state (with its discovery the first time on a
    // connection).
    void PublishMeter(const QString &ASerial);

private:
    static void OnConnect(mosquitto *, void *AObj, int ARc);
    static void OnDisconnect(mosquitto *, void *AObj, int ARc);
    void HandleConnect(int ARc);
    void HandleDisconnect(int ARc);
    void PublishAll();
    void PublishAvailability(const QString &ASerial, bool AUp);
    bool Publish(const QString &ATopic, const QByteArray &APayload, int AQos = 0);

    TMqttSettings FSettings;
    TCollectorState &FState;
    std::function<void(const QString &)> FOut, FErr;
    mosquitto *FMosq = nullptr;
    std::atomic<bool> FConnected{false};
    bool FReportedDown = false;
    bool FLoopRunning = false;
    std::set<QString> FAnnounced; // meters whose discovery went out on this connection
    uint64_t FPublished = 0;
};
