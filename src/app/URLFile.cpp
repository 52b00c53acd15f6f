/*
 * Runs HTTP GETs on Qt's network stack in two modes. The static blocking calls spin a private
 * QEventLoop until the reply finishes and throw TURLFileError on failure. The member "threaded"
 * calls connect to the reply's signals and report through the stored callback. Both modes use
 * StartGet for the request and ReplyError and WriteAll to turn a transport failure, a non-2xx
 * status or a failed stream write into one message. In stream mode each readyRead chunk is written
 * at once, and the first write error aborts the reply and takes priority over the reply's own
 * error.
 */
#include "app/URLFile.h"

#include <QEventLoop>
#include <QIODevice>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUpdate, "rovav.update", QtWarningMsg)

namespace {

QNetworkReply *StartGet(QNetworkAccessManager &AManager, const QString &AUrl)
{
    QNetworkRequest request{QUrl(AUrl)};
    // Redirects are followed, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // Past ten redirects Qt fails the reply, and ReplyError passes on its message.
    request.setMaximumRedirectsAllowed(10);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("ROVAV"));
    return AManager.get(request);
}

// Empty when the reply carries a successful answer, else the message to show.
QString ReplyError(QNetworkReply &AReply)
{
    // A reply without a transport error can still carry a non-2xx status, which is reported below.
    // A reply with no status attribute at all counts as success.
    if (AReply.error() != QNetworkReply::NoError)
        return AReply.errorString();
    const QVariant status = AReply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            const QString reason = AReply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            // trimmed drops the trailing space when the reason phrase is empty, e.g. "HTTP 500 "
            // becomes "HTTP 500".
            return QStringLiteral("HTTP %1 %2").arg(code).arg(reason).trimmed();
        }
    }
    return {};
}

QString WriteAll(QIODevice &AStream, const QByteArray &AData)
{
    // An empty chunk never touches the stream, so a zero-length body writes nothing.
    if (AData.isEmpty())
        return {};
    // A short write counts as failure; when the device gives no message, the fixed text is used.
    if (AStream.write(AData) != AData.size())
        return AStream.errorString().isEmpty() ? QStringLiteral("Write error") : AStream.errorString();
    return {};
}

// Runs one GET to its end on the calling thread; the body goes to AStream
// when given, else it is returned.
QByteArray BlockingGet(const QString &AUrl, QIODevice *AStream)
{
    // The manager lives on this stack frame, so the reply it creates is deleted below, before the
    // manager goes out of scope.
    QNetworkAccessManager manager;
    QNetworkReply *reply = StartGet(manager, AUrl);
    QString streamError;
    QByteArray body;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        if (!AStream) {
            body += chunk;
        } else if (streamError.isEmpty()) {
            streamError = WriteAll(*AStream, chunk);
            if (!streamError.isEmpty())
                reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its finished signal is already gone and exec would never
    // return.
    if (!reply->isFinished())
        loop.exec();
    // Picks up any data that arrived after the last readyRead, or the whole body if readyRead
    // never fired.
    const QByteArray rest = reply->readAll();
    if (!AStream)
        body += rest;
    else if (streamError.isEmpty())
        streamError = WriteAll(*AStream, rest);
    // A stream error is reported instead of the reply's error, because the abort it caused would
    // otherwise show as a cancelled request.
    QString error = streamError.isEmpty() ? ReplyError(*reply) : streamError;
    delete reply;
    if (!error.isEmpty())
        throw TURLFileError(error.toStdString());
    return body;
}

} // namespace

TURLFile::TURLFile(QObject *AParent)
    : QObject(AParent), FManager(new QNetworkAccessManager(this))
{
}

TURLFile::~TURLFile()
{
    if (FReply) {
        // The stream may already be gone with the caller; stop writing first.
        FReply->disconnect(this);
        FReply->abort();
    }
}

QString TURLFile::DownloadTextContent(const QString &AUrl)
{
    return QString::fromUtf8(BlockingGet(AUrl, nullptr));
}

void TURLFile::DownloadStream(const QString &AUrl, QIODevice &AStream)
{
    BlockingGet(AUrl, &AStream);
}

void TURLFile::ThreadedDownloadTextContent(const QString &AURL)
{
    Start(AURL, nullptr);
}

void TURLFile::ThreadedDownloadStream(const QString &AUrl, QIODevice *AStream)
{
    Start(AUrl, AStream);
}

void TURLFile::Start(const QString &AUrl, QIODevice *AStream)
{
    const bool text = AStream == nullptr;
    // The check comes before any member changes, so the running transfer and its state stay
    // untouched.
    if (FReply)
        throw std::logic_error("TURLFile: a transfer is already in progress");
    FURL = AUrl;
    FStream = AStream;
    FStreamError.clear();
    qCDebug(lcUpdate) << "GET" << AUrl;
    FReply = StartGet(*FManager, AUrl);
    // The lambdas capture this local copy, so each one addresses its own reply even after FReply
    // has been cleared.
    QNetworkReply *reply = FReply;
    if (!text) {
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            const QByteArray chunk = reply->readAll();
            if (FStreamError.isEmpty()) {
                FStreamError = WriteAll(*FStream, chunk);
                if (!FStreamError.isEmpty())
                    reply->abort();
            }
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, text] {
        QString content;
        QString error;
        const QByteArray rest = reply->readAll();
        // Text mode takes the whole body at the end; on any error, content stays empty.
        if (text) {
            error = ReplyError(*reply);
            if (error.isEmpty())
                content = QString::fromUtf8(rest);
        } else {
            if (FStreamError.isEmpty())
                FStreamError = WriteAll(*FStream, rest);
            error = FStreamError.isEmpty() ? ReplyError(*reply) : FStreamError;
        }
        // deleteLater because this slot runs inside the reply's own finished signal.
        reply->deleteLater();
        // Cleared before Finish runs, so Busy() is already false inside the notification and a new
        // transfer may start there.
        FReply = nullptr;
        FStream = nullptr;
        qCDebug(lcUpdate) << "finished" << FURL << error;
        // Delivered after this slot has returned, so the notification may show
        // a modal box or start the next transfer.
        QMetaObject::invokeMethod(this, [this, content, error, text] {
            Finish(content, error, text);
        }, Qt::QueuedConnection);
    });
}

void TURLFile::Finish(QString AContent, QString AError, bool ATouchContent)
{
    // A stream transfer leaves FContent as the last text transfer set it.
    if (ATouchContent)
        FContent = std::move(AContent);
    FError = std::move(AError);
    if (FonDownloadFinished)
        FonDownloadFinished(*this);
}
