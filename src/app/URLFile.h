#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

// Failure of a blocking transfer: the transport's or the server's message.
class TURLFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// HTTP GET of a text or binary file, following redirects. The "threaded"
// transfers are asynchronous: the network work runs inside Qt's HTTP machinery
// off the caller's thread, and the result is stored and the notification
// called on the thread that owns this object (the UI thread), after the reply
// has been cleaned up, so the notification may open a modal box or start the
// next transfer. One transfer at a time: starting a second one while the first
// runs is a caller error (std::logic_error).
class TURLFile : public QObject
{
    Q_OBJECT
public:
    using TDownloadFinished = std::function<void(TURLFile &ASender)>;

    explicit TURLFile(QObject *AParent = nullptr);
    ~TURLFile() override;

    // Blocking variants for threads other than the UI thread (they run their
    // own event loop). Throw TURLFileError on any failure.
    static QString DownloadTextContent(const QString &AUrl);
    static void DownloadStream(const QString &AUrl, QIODevice &AStream);

    void ThreadedDownloadTextContent(const QString &AURL);
    // AStream is not owned and must outlive the transfer.
    void ThreadedDownloadStream(const QString &AUrl, QIODevice *AStream);

    QString URL() const { return FURL; }
    QString Content() const { return FContent; }
    QString Error() const { return FError; }
    bool Busy() const { return FReply != nullptr; }

    void SetOnDownloadFinished(TDownloadFinished AHandler) { FonDownloadFinished = std::move(AHandler); }

private:
    void Start(const QString &AUrl, QIODevice *AStream);
    void Finish(QString AContent, QString AError, bool ATouchContent);

    QNetworkAccessManager *FManager;
    QNetworkReply *FReply = nullptr; // owned by FManager
    QString FURL;
    QString FError;
    QString FContent;
    QIODevice *FStream = nullptr;
    QString FStreamError;
    TDownloadFinished FonDownloadFinished;
};
