#pragma once
// TCollectorHttp: the collector's GET /metrics endpoint. It formats the
// collector's state when asked (no meter is read for a scrape).
//
// Threading: lives on the collector's thread; Qt HTTP Server serves its
// connections in that thread's event loop.

#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>

class QHttpServer;

class TCollectorHttp
{
public:
    // AFormat returns the exposition text.
    explicit TCollectorHttp(std::function<QByteArray()> AFormat);
    ~TCollectorHttp();

    // Listens on AHost:APort (0: a free port); false with AError set when
    // the address cannot be bound.
    bool Listen(const QString &AHost, quint16 APort, QString *AError);
    quint16 Port() const { return FPort; }

private:
    std::unique_ptr<QHttpServer> FServer;
    std::function<QByteArray()> FFormat;
    quint16 FPort = 0;
};
