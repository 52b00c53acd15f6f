/*
 * Serves the collector's exposition text on GET /metrics: each request calls the formatter given
 * at construction, so every scrape sees current state. Listen binds the server to an IP literal or
 * to the word localhost.
 */
#include "CollectorHttp.h"

#include <QHttpServer>
#include <QHttpServerResponse>

TCollectorHttp::TCollectorHttp(std::function<QByteArray()> AFormat)
    : FServer(std::make_unique<QHttpServer>()), FFormat(std::move(AFormat))
{
    FServer->route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get, [this] {
        return QHttpServerResponse(QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"), FFormat());
    });
}

TCollectorHttp::~TCollectorHttp() = default;

bool TCollectorHttp::Listen(const QString &AHost, quint16 APort, QString *AError)
{
    QHostAddress address;
    if (AHost == QLatin1String("localhost"))
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(AHost)) {
        if (AError)
            *AError = QStringLiteral("--metrics: \"%1\" is not an IP address").arg(AHost);
        return false;
    }
    // listen returns the bound port, or 0 on failure. With APort 0 the system picks a free port,
    // which Port then reports.
    FPort = FServer->listen(address, APort);
    if (FPort == 0 && AError)
        *AError = QStringLiteral("--metrics: cannot listen on %1:%2").arg(AHost).arg(APort);
    return FPort != 0;
}
