#pragma once
// TMarkingTranslator: a language whose catalogue wraps every text of the
// given contexts in « ». Installed while a test builds texts, it shows which
// texts went through translation at the time they were built: a text left
// bare was hard-wired (or translated once, before the language changed).
// Unmarked() strips the marked parts, so what is left can be checked for
// stray Czech words.

#include <QByteArrayList>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>

class TMarkingTranslator final : public QTranslator
{
public:
    explicit TMarkingTranslator(QByteArrayList AContexts) : FContexts(std::move(AContexts)) {}

    bool isEmpty() const override { return false; }
    QString translate(const char *AContext, const char *ASource, const char *, int) const override
    {
        if (!FContexts.contains(QByteArray(AContext)))
            return {};
        return u'«' + QString::fromUtf8(ASource) + u'»';
    }

    static bool Marked(const QString &AText) { return AText.startsWith(u'«'); }

    // AText without its marked parts (innermost first: a marked sentence may
    // carry marked words).
    static QString Unmarked(QString AText)
    {
        static const QRegularExpression kMarked(QStringLiteral("«[^«»]*»"));
        for (qsizetype n = -1; n != AText.size();) {
            n = AText.size();
            AText.remove(kMarked);
        }
        return AText;
    }

    // True when AText holds a letter outside ASCII (a Czech word) besides
    // the signs that figures and ranges use.
    static bool HasCzech(const QString &AText)
    {
        static const QRegularExpression kCzech(QStringLiteral("[^\\x{0}-\\x{7f}±–°]"));
        return AText.contains(kCzech);
    }

private:
    QByteArrayList FContexts;
};
