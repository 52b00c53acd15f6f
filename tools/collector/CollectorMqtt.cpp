/*
 * Publishes live meter readings to an MQTT broker through libmosquitto, with sensor discovery
 * configs and online/offline availability topics. Free functions parse the broker URL and the
 * credentials file into TMqttSettings, and build the state JSON and the discovery payloads from
 * the Sensors table. TCollectorMqtt listens to TCollectorState's SnapshotChanged and
 * AvailabilityChanged signals. Start sets a last will marking the collector offline, connects
 * asynchronously and runs libmosquitto's network thread. That thread's callbacks only update the
 * atomic FConnected and queue the handling onto the object's thread, where each successful connect
 * republishes everything. FAnnounced records which meters have had discovery sent during the
 * current connection.
 */
#include "CollectorMqtt.h"

#include "meter/DUR207DateTime.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <mosquitto.h>

#include <cmath>
#include <sys/stat.h>

namespace {

const QByteArray kOnline = QByteArrayLiteral("online");
const QByteArray kOffline = QByteArrayLiteral("offline");
// Every sensor lists this topic for availability, and the last will sets it to offline.
const QString kCollectorAvailability = QStringLiteral("rovav/collector/availability");

// One sensor of a meter: its key in the state JSON and its discovery.
struct TSensor
{
    const char *Key;
    const char *Name;
    const char *DeviceClass; // nullptr: none
    const char *Unit;        // nullptr: none
    // Selects state_class total_increasing instead of measurement.
    bool Total;              // a counter that only grows
    double (*Get)(const TArchiveLive &);
};

// 12 kWh and 345 Wh give 12.345 kWh. Unlike the metrics, values here stay in the meter's own
// units.
double KWh(uint32_t AKilo, uint16_t AUnits) { return double(AKilo) + double(AUnits) / 1000.0; }

// Built once. The order of this table sets the key order in the state JSON and the order in which
// discovery configs are published.
const std::vector<TSensor> &Sensors()
{
    static const std::vector<TSensor> s{
        {"voltage_l1", "Napětí L1", "voltage", "V", false, [](const TArchiveLive &L) { return double(L.Values.UrmsA); }},
        {"voltage_l2", "Napětí L2", "voltage", "V", false, [](const TArchiveLive &L) { return double(L.Values.UrmsB); }},
        {"voltage_l3", "Napětí L3", "voltage", "V", false, [](const TArchiveLive &L) { return double(L.Values.UrmsC); }},
        {"current_l1", "Proud L1", "current", "A", false, [](const TArchiveLive &L) { return double(L.Values.IrmsA); }},
        {"current_l2", "Proud L2", "current", "A", false, [](const TArchiveLive &L) { return double(L.Values.IrmsB); }},
        {"current_l3", "Proud L3", "current", "A", false, [](const TArchiveLive &L) { return double(L.Values.IrmsC); }},
        {"current_n", "Proud N", "current", "A", false, [](const TArchiveLive &L) { return double(L.Values.IrmsN); }},
        {"power", "Činný výkon", "power", "kW", false, [](const TArchiveLive &L) { return double(L.Values.PmeanT); }},
        {"power_l1", "Činný výkon L1", "power", "kW", false, [](const TArchiveLive &L) { return double(L.Values.PmeanA); }},
        {"power_l2", "Činný výkon L2", "power", "kW", false, [](const TArchiveLive &L) { return double(L.Values.PmeanB); }},
        {"power_l3", "Činný výkon L3", "power", "kW", false, [](const TArchiveLive &L) { return double(L.Values.PmeanC); }},
        {"reactive_power", "Jalový výkon", "reactive_power", "kvar", false,
         [](const TArchiveLive &L) { return double(L.Values.QmeanT); }},
        {"apparent_power", "Zdánlivý výkon", "apparent_power", "kVA", false,
         [](const TArchiveLive &L) { return double(L.Values.SAmeanT); }},
        {"power_factor", "Účiník", "power_factor", nullptr, false,
         [](const TArchiveLive &L) { return double(L.Values.PFmeanT); }},
        {"frequency", "Frekvence", "frequency", "Hz", false, [](const TArchiveLive &L) { return double(L.Values.Freq); }},
        {"temperature", "Teplota", "temperature", "°C", false, [](const TArchiveLive &L) { return double(L.Values.Temp); }},
        {"energy_import", "Činná energie odběr", "energy", "kWh", true,
         [](const TArchiveLive &L) { return KWh(L.Energy.AP_energy_kWh, L.Energy.AP_energy_Wh); }},
        {"energy_export", "Činná energie dodávka", "energy", "kWh", true,
         [](const TArchiveLive &L) { return KWh(L.Energy.AN_energy_kWh, L.Energy.AN_energy_Wh); }},
    };
    return s;
}

// The serial goes into the topic as it is.
QString StateTopic(const QString &ASerial) { return QStringLiteral("rovav/%1/state").arg(ASerial); }
QString AvailabilityTopic(const QString &ASerial) { return QStringLiteral("rovav/%1/availability").arg(ASerial); }

} // namespace

bool ParseMqttUrl(const QString &AUrl, TMqttSettings &ASettings, QString *AError)
{
    const QUrl url(AUrl, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) || url.host().isEmpty()
        || !(url.path().isEmpty() || url.path() == QLatin1String("/")) || !url.userInfo().isEmpty()) {
        if (AError)
            *AError = QStringLiteral("--mqtt: expected mqtt://HOST:PORT or mqtts://HOST:PORT, got \"%1\"").arg(AUrl);
        return false;
    }
    ASettings.Tls = scheme == QLatin1String("mqtts");
    ASettings.Host = url.host();
    ASettings.Port = url.port(ASettings.Tls ? 8883 : 1883);
    return true;
}

bool ReadMqttCredentials(const QString &AFile, TMqttSettings &ASettings, QString *AError)
{
    auto fail = [&](const QString &AText) {
        if (AError)
            *AError = QStringLiteral("--mqtt-credentials %1: %2").arg(AFile, AText);
        return false;
    };
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    struct stat st{};
    // Runs fstat on the already opened handle, so the mode checked belongs to the same file that
    // is read.
    if (::fstat(file.handle(), &st) != 0)
        return fail(QStringLiteral("cannot read its mode"));
    // Any permission bit for group or others fails: 0640 is rejected and 0600 is accepted.
    if ((st.st_mode & 0077) != 0)
        return fail(QStringLiteral("mode %1 lets other users read the password; allowed is 0600 (chmod 600 %2)")
                        .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'))
                        .arg(AFile));
    // Reads at most 64 KiB; the rest of a longer file is ignored.
    const QByteArray bytes = file.read(64 * 1024);
    for (const QByteArray &raw : bytes.split('\n')) {
        // Strips a CR so files with CRLF line ends parse the same way. Blank lines and # comment
        // lines are skipped.
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = space < 0 ? line : line.left(space);
        // The value is everything after the first space, with no trimming: "password a b" gives "a
        // b", and a bare "user" gives an empty value. A repeated key overwrites the earlier one.
        const QString value = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
        if (key == "user")
            ASettings.User = value;
        else if (key == "password")
            ASettings.Password = value;
        else
            return fail(QStringLiteral("expected \"user NAME\" and \"password SECRET\" lines"));
    }
    // A password may be missing, but a user is required. On failure the fields already read stay
    // in ASettings.
    if (ASettings.User.isEmpty())
        return fail(QStringLiteral("no \"user NAME\" line"));
    return true;
}

// time is the snapshot's UTC time in ISO form. meter_time appears only when the packed clock value
// is valid. warnings and errors are the raw bitmasks as integers.
QJsonObject MqttStateJson(const TCollectorMeterState &AMeter)
{
    QJsonObject o;
    const TArchiveLive &live = AMeter.Live;
    o[QStringLiteral("serial")] = AMeter.Serial;
    o[QStringLiteral("time")] = live.TakenUtc.toString(Qt::ISODate);
    if (IsValidPackedDateTime(live.MeterTime))
        o[QStringLiteral("meter_time")] = FormatPackedDateTime(live.MeterTime, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    for (const TSensor &s : Sensors()) {
        const double v = s.Get(live);
        // JSON has no NaN: a value the meter could not give is null.
        o[QLatin1String(s.Key)] = std::isfinite(v) ? QJsonValue(v) : QJsonValue();
    }
    o[QStringLiteral("warnings")] = int(live.Values.status_warnings);
    o[QStringLiteral("errors")] = int(live.Values.status_errors);
    return o;
}

// Returns one retained config for each sensor, on the topic homeassistant/sensor/<id>/config.
// Every config shares the device block and the meter's state topic, and its value_template picks
// the sensor's key out of the state JSON. With availability_mode all, a sensor is available only
// while both the collector topic and the meter topic say online.
std::vector<std::pair<QString, QByteArray>> MqttDiscovery(const TCollectorMeterState &AMeter)
{
    std::vector<std::pair<QString, QByteArray>> out;
    QJsonObject device;
    device[QStringLiteral("identifiers")] = QJsonArray{QStringLiteral("rovav_%1").arg(AMeter.Serial)};
    device[QStringLiteral("serial_number")] = AMeter.Serial;
    device[QStringLiteral("manufacturer")] = QStringLiteral("ROVAV");
    // Falls back to a fixed model when the product is empty, and to a name built from the serial
    // when the caption is empty.
    device[QStringLiteral("model")] = AMeter.Product.isEmpty() ? QStringLiteral("DUR207") : AMeter.Product;
    device[QStringLiteral("sw_version")] = AMeter.Firmware;
    device[QStringLiteral("name")] = AMeter.Caption.isEmpty() ? QStringLiteral("DUR207 %1").arg(AMeter.Serial)
                                                              : AMeter.Caption;
    const QJsonArray availability{
        QJsonObject{{QStringLiteral("topic"), kCollectorAvailability}},
        QJsonObject{{QStringLiteral("topic"), AvailabilityTopic(AMeter.Serial)}},
    };
    for (const TSensor &s : Sensors()) {
        QJsonObject c;
        // A key "power" on serial 123 gives rovav_123_power, which is used as unique_id, as
        // object_id and as the config topic segment.
        const QString id = QStringLiteral("rovav_%1_%2").arg(AMeter.Serial, QLatin1String(s.Key));
        c[QStringLiteral("name")] = QString::fromUtf8(s.Name);
        c[QStringLiteral("unique_id")] = id;
        c[QStringLiteral("object_id")] = id;
        c[QStringLiteral("state_topic")] = StateTopic(AMeter.Serial);
        c[QStringLiteral("value_template")] = QStringLiteral("{{ value_json.%1 }}").arg(QLatin1String(s.Key));
        if (s.DeviceClass)
            c[QStringLiteral("device_class")] = QLatin1String(s.DeviceClass);
        if (s.Unit)
            c[QStringLiteral("unit_of_measurement")] = QString::fromUtf8(s.Unit);
        c[QStringLiteral("state_class")] = s.Total ? QStringLiteral("total_increasing") : QStringLiteral("measurement");
        c[QStringLiteral("availability")] = availability;
        c[QStringLiteral("availability_mode")] = QStringLiteral("all");
        c[QStringLiteral("device")] = device;
        out.emplace_back(QStringLiteral("homeassistant/sensor/%1/config").arg(id),
                         QJsonDocument(c).toJson(QJsonDocument::Compact));
    }
    return out;
}

// Only wires the signals; nothing is published until Start has connected. The slots run on this
// object's thread.
TCollectorMqtt::TCollectorMqtt(TMqttSettings ASettings, TCollectorState &AState,
                               std::function<void(const QString &)> AOut, std::function<void(const QString &)> AErr,
                               QObject *AParent)
    : QObject(AParent), FSettings(std::move(ASettings)), FState(AState), FOut(std::move(AOut)), FErr(std::move(AErr))
{
    connect(&FState, &TCollectorState::SnapshotChanged, this, &TCollectorMqtt::PublishMeter);
    connect(&FState, &TCollectorState::AvailabilityChanged, this, &TCollectorMqtt::PublishAvailability);
}

TCollectorMqtt::~TCollectorMqtt()
{
    // When the loop runs, it disconnects and force-stops the network thread before destroying the
    // client, because the callbacks receive this object as userdata.
    if (FMosq) {
        if (FLoopRunning) {
            mosquitto_disconnect(FMosq);
            mosquitto_loop_stop(FMosq, true);
        }
        mosquitto_destroy(FMosq);
    }
}

bool TCollectorMqtt::Start(QString *AError)
{
    // A static local runs mosquitto_lib_init once per process, however many clients are started.
    static const int init = mosquitto_lib_init();
    (void)init;
    auto fail = [&](const QString &AText) {
        if (AError)
            *AError = QStringLiteral("mqtt: %1").arg(AText);
        return false;
    };
    // A null id with clean session true lets the library make up a client id; this object is
    // passed as the userdata of the callbacks.
    FMosq = mosquitto_new(nullptr, true, this);
    if (!FMosq)
        return fail(QStringLiteral("cannot create the client"));
    mosquitto_int_option(FMosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(FMosq, &TCollectorMqtt::OnConnect);
    mosquitto_disconnect_callback_set(FMosq, &TCollectorMqtt::OnDisconnect);
    // 1 s doubling up to 60 s between tries while the broker is away.
    mosquitto_reconnect_delay_set(FMosq, 1, 60, true);
    if (!FSettings.User.isEmpty()) {
        const QByteArray user = FSettings.User.toUtf8(), password = FSettings.Password.toUtf8();
        // An empty password is passed as nullptr, so only the user name is sent.
        if (mosquitto_username_pw_set(FMosq, user.constData(), password.isEmpty() ? nullptr : password.constData())
            != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("bad user name or password"));
    }
    if (FSettings.Tls) {
        const QByteArray ca = FSettings.CaFile.toLocal8Bit();
        // With no CA file given, the certificates in /etc/ssl/certs are trusted, used as a CA
        // directory.
        int rc = ca.isEmpty() ? mosquitto_tls_set(FMosq, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                              : mosquitto_tls_set(FMosq, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("TLS: %1 (%2)")
                            .arg(QString::fromUtf8(mosquitto_strerror(rc)),
                                 FSettings.CaFile.isEmpty() ? QStringLiteral("/etc/ssl/certs") : FSettings.CaFile));
    }
    const QByteArray will = kCollectorAvailability.toUtf8();
    // The will must be set before connecting. If the connection drops without a disconnect, the
    // broker publishes a retained "offline" at QoS 1 on the collector topic.
    mosquitto_will_set(FMosq, will.constData(), int(kOffline.size()), kOffline.constData(), 1, true);
    const QByteArray host = FSettings.Host.toUtf8();
    // Keepalive is 30 s. MOSQ_ERR_ERRNO is a system-level failure such as a refused or unreachable
    // host; it is reported as retrying and left to the loop thread. Any other error code stops
    // Start.
    const int rc = mosquitto_connect_async(FMosq, host.constData(), FSettings.Port, 30);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO)
        return fail(QString::fromUtf8(mosquitto_strerror(rc)));
    if (rc == MOSQ_ERR_ERRNO)
        FErr(QStringLiteral("mqtt: %1:%2: %3 (retrying)").arg(FSettings.Host).arg(FSettings.Port).arg(
            QString::fromLocal8Bit(strerror(errno))));
    // Marks the outage as already reported, so the handlers stay quiet until a connection
    // succeeds.
    FReportedDown = rc == MOSQ_ERR_ERRNO;
    if (mosquitto_loop_start(FMosq) != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("cannot start the network thread"));
    // Stop and the destructor act only while this flag is set.
    FLoopRunning = true;
    return true;
}

void TCollectorMqtt::Stop()
{
    // An orderly disconnect suppresses the last will, so while connected, offline is published
    // explicitly for every identified meter and for the collector.
    if (!FMosq || !FLoopRunning)
        return;
    if (FConnected.load()) {
        for (const auto &[serial, meter] : FState.Meters())
            if (!meter.Serial.isEmpty())
                Publish(AvailabilityTopic(serial), kOffline, 1);
        Publish(kCollectorAvailability, kOffline, 1);
    }
    mosquitto_disconnect(FMosq);
    // Stops without force, which needs the disconnect above so that the loop thread can end on its
    // own.
    mosquitto_loop_stop(FMosq, false);
    FLoopRunning = false;
}

// Library thread: only hand over.
void TCollectorMqtt::OnConnect(mosquitto *, void *AObj, int ARc)
{
    // Runs on libmosquitto's thread. A zero ARc sets FConnected at once, so publishing can start
    // before the queued HandleConnect runs on the object's thread.
    auto *self = static_cast<TCollectorMqtt *>(AObj);
    if (ARc == 0)
        self->FConnected.store(true);
    QMetaObject::invokeMethod(self, [self, ARc] { self->HandleConnect(ARc); }, Qt::QueuedConnection);
}

void TCollectorMqtt::OnDisconnect(mosquitto *, void *AObj, int ARc)
{
    auto *self = static_cast<TCollectorMqtt *>(AObj);
    // Cleared at once on the library thread, so PublishMeter and PublishAvailability stop
    // publishing straight away.
    self->FConnected.store(false);
    QMetaObject::invokeMethod(self, [self, ARc] { self->HandleDisconnect(ARc); }, Qt::QueuedConnection);
}

void TCollectorMqtt::HandleConnect(int ARc)
{
    // A nonzero ARc is the broker's refusal code, and it is reported only once per outage.
    if (ARc != 0) {
        if (FReportedDown)
            return; // said once; the library keeps trying
        FErr(QStringLiteral("mqtt: %1:%2 refused the connection: %3")
                 .arg(FSettings.Host)
                 .arg(FSettings.Port)
                 .arg(QString::fromUtf8(mosquitto_connack_string(ARc)))
             + QStringLiteral(" (retrying)"));
        FReportedDown = true;
        return;
    }
    FOut(QStringLiteral("mqtt: connected to %1:%2").arg(FSettings.Host).arg(FSettings.Port));
    FReportedDown = false;
    // Clearing FAnnounced makes the first snapshot of each meter after a reconnect send its
    // discovery configs again.
    FAnnounced.clear();
    PublishAll();
}

void TCollectorMqtt::HandleDisconnect(int ARc)
{
    // An ARc of 0 is a disconnect that was asked for, as in Stop.
    if (ARc == 0 || FReportedDown)
        return; // asked for, or already said
    FErr(QStringLiteral("mqtt: connection to %1:%2 lost (reconnecting)").arg(FSettings.Host).arg(FSettings.Port));
    FReportedDown = true;
}

void TCollectorMqtt::PublishAll()
{
    // The collector is marked online first, then each meter gets its state and availability.
    // Meters without live data get no state, and unidentified meters get no availability.
    Publish(kCollectorAvailability, kOnline, 1);
    for (const auto &[serial, meter] : FState.Meters()) {
        PublishMeter(serial);
        PublishAvailability(serial, meter.Up);
    }
}

void TCollectorMqtt::PublishMeter(const QString &ASerial)
{
    // Snapshots that change while disconnected are dropped; PublishAll sends the current ones on
    // the next connect.
    if (!FConnected.load())
        return; // all of it again on the next connect
    const auto it = FState.Meters().find(ASerial);
    if (it == FState.Meters().end() || !it->second.HaveLive)
        return;
    const TCollectorMeterState &m = it->second;
    // insert(...).second is true only for the first snapshot after a connect. The configs and
    // availability then go out before the first state, so the state topic is described before it
    // carries values.
    if (FAnnounced.insert(ASerial).second) {
        for (const auto &[topic, payload] : MqttDiscovery(m))
            Publish(topic, payload);
        PublishAvailability(ASerial, m.Up);
    }
    Publish(StateTopic(ASerial), QJsonDocument(MqttStateJson(m)).toJson(QJsonDocument::Compact));
}

// Also serves the AvailabilityChanged signal. An offline meter is published only while connected;
// PublishAll sends the current value on the next connect.
void TCollectorMqtt::PublishAvailability(const QString &ASerial, bool AUp)
{
    const auto it = FState.Meters().find(ASerial);
    if (it == FState.Meters().end() || it->second.Serial.isEmpty())
        return; // never identified: no topic of its own
    if (FConnected.load())
        Publish(AvailabilityTopic(ASerial), AUp ? kOnline : kOffline, 1);
}

bool TCollectorMqtt::Publish(const QString &ATopic, const QByteArray &APayload, int AQos)
{
    const QByteArray topic = ATopic.toUtf8();
    // Every message is retained, so a new subscriber gets the latest config, state and
    // availability at once. The QoS comes from the caller.
    const int rc = mosquitto_publish(FMosq, nullptr, topic.constData(), int(APayload.size()), APayload.constData(),
                                     AQos, true);
    if (rc == MOSQ_ERR_SUCCESS)
        ++FPublished;
    return rc == MOSQ_ERR_SUCCESS;
}
