#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A minimal HTTP/1.1 server on 127.0.0.1 for transfer tests: each path maps
// to a canned answer; every connection serves one request and is closed.
class TTinyHttpServer
{
public:
    struct TAnswer
    {
        int Status = 200;
        QByteArray Body;
        QByteArray Location; // for redirects
    };

    TTinyHttpServer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(*socket); });
            }
        });
    }

    QString Url(const QString &APath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(APath);
    }
    void Set(const QByteArray &APath, TAnswer AAnswer) { FAnswers.insert(APath, std::move(AAnswer)); }
    int Requests() const { return FRequests; }

private:
    void Serve(QTcpSocket &ASocket)
    {
        QByteArray &buffer = FPending[&ASocket];
        buffer += ASocket.readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        FPending.remove(&ASocket);
        ++FRequests;
        const QByteArray path = requestLine.value(1);
        const TAnswer answer = FAnswers.value(path, TAnswer{404, "not here", {}});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\n";
        if (!answer.Location.isEmpty())
            reply += "Location: " + answer.Location + "\r\n";
        reply += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n\r\n";
        reply += answer.Body;
        ASocket.write(reply);
        ASocket.disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QByteArray, TAnswer> FAnswers;
    QHash<QTcpSocket *, QByteArray> FPending;
    int FRequests = 0;
};
