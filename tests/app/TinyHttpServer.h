#pragma once

#include <QHash>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A minimal HTTP/1.1 server on 127.0.0.1 for transfer tests: each path maps
// to a canned answer; every connection serves one request and is closed.
// Given a TLS configuration (certificate and key) it serves https instead.
class TTinyHttpServer
{
public:
    struct TAnswer
    {
        int Status = 200;
        QByteArray Body;
        QByteArray Location; // for redirects
    };

    TTinyHttpServer() : FServer(std::make_unique<QTcpServer>()) { Listen(); }
    explicit TTinyHttpServer(const QSslConfiguration &ATls) : FTls(true)
    {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(ATls);
        FServer = std::move(server);
        Listen();
    }

    QString Url(const QString &APath) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(FServer->serverPort())
            .arg(APath);
    }
    void Set(const QByteArray &APath, TAnswer AAnswer) { FAnswers.insert(APath, std::move(AAnswer)); }
    int Requests() const { return FRequests; }

private:
    void Listen()
    {
        FServer->listen(QHostAddress::LocalHost, 0);
        QObject::connect(FServer.get(), &QTcpServer::pendingConnectionAvailable, FServer.get(), [this] {
            while (QTcpSocket *socket = FServer->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(*socket); });
            }
        });
    }

    void Serve(QTcpSocket &ASocket)
    {
        // Bytes are kept per socket until the blank line that ends the headers arrives, so a
        // request split over several readyRead signals is answered only once; a request body is
        // never read.
        QByteArray &buffer = FPending[&ASocket];
        buffer += ASocket.readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        FPending.remove(&ASocket);
        ++FRequests;
        const QByteArray path = requestLine.value(1);
        // An unknown path gets a 404 with a short body; the reason phrase sent after the status is
        // always X, whatever the status.
        const TAnswer answer = FAnswers.value(path, TAnswer{404, "not here", {}});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\n";
        if (!answer.Location.isEmpty())
            reply += "Location: " + answer.Location + "\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n";
        reply += answer.Body;
        ASocket.write(reply);
        ASocket.disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> FServer;
    bool FTls = false;
    QHash<QByteArray, TAnswer> FAnswers;
    QHash<QTcpSocket *, QByteArray> FPending;
    int FRequests = 0;
};
