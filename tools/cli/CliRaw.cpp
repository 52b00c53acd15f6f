// raw FC ADDR COUNT|VALUES...: one Modbus request as the technician types
// it, the answer as registers (address, hex, decimal) and, where the
// address starts a record of the register map, as that record. Writes need
// --yes and pass the PIN check first, as every writing function of the
// viewer does: the PIN (from ROVAV_PIN, never from the command line; 0 when
// unset) is written, and a refused PIN stops before anything is written.
//
//   raw 3|4 ADDR COUNT                 read COUNT registers (1..125)
//   raw 6 ADDR VALUE                   write one register
//   raw 16 ADDR VALUE...               write 1..123 registers
//   raw 20 FILE RECORD LENGTH          read a file record (LENGTH 1..123 registers)
//   raw 23 ADDR COUNT VALUE... [--read-addr A]  write VALUEs at ADDR, then read COUNT at A (default ADDR)
//   --repeat MS  send again every MS ms (until --times N requests or Ctrl+C)
//
// Numbers are decimal or hexadecimal ("0x1F", "$1F").

#include "CliConnection.h"
#include "CliVerbs.h"

#include "app/InputChecks.h"
#include "session/ZurRawRequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

namespace cli {

namespace {

class TRawRun
{
public:
    TRawRun(TDUR207Client &AClient, const TCliConnection &AConn, const TZurRawRequest &AReq)
        : FClient(AClient), FConn(AConn), FReq(AReq)
    {
    }

    // The PIN check before a write; returns the error text, empty when granted.
    QString CheckPin()
    {
        uint32_t pin = 0;
        if (const QByteArray env = qgetenv("ROVAV_PIN"); !env.isEmpty()) {
            const auto v = ParseIntegerText(QString::fromLocal8Bit(env));
            if (!v) return QCoreApplication::translate("CliRaw", "ROVAV_PIN není číslo");
            pin = *v;
        }
        TZurRawAnswer a;
        bool done = false;
        FClient.zur_write_pin(FConn.unit, pin, [&](uint8_t, TMBCBError ACode, const QString &AText, uint16_t, uint16_t) {
            a.Code = ACode;
            a.Text = AText;
            done = true;
            FLoop.quit();
        });
        Wait(done);
        if (a.Code == cbe_ILLEGAL_DATA_VALUE)
            return QCoreApplication::translate("CliRaw",
                                               "Přístup do elektroměru byl zamítnut - nesouhlasí PIN!");
        return a.Code == cbeNoError ? QString() : a.Text;
    }

    // Sends once, prints the answer block; false when it carried an error.
    bool SendOnce(QTextStream &AOut)
    {
        TZurRawAnswer a;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        SendZurRawRequest(FClient, FConn.unit, FConn.timeout, FReq, [&](const TZurRawAnswer &AAnswer) {
            a = AAnswer;
            done = true;
            FLoop.quit();
        });
        Wait(done);
        const double ms = clock.nsecsElapsed() / 1e6;

        AOut << ZurRawHeadLine(FConn.unit, FReq) << ": " << (a.Code == cbeNoError ? QStringLiteral("answer") : a.Text)
             << QStringLiteral(", %1 ms\n").arg(ms, 0, 'f', 3);
        for (const QString &line : ZurRawRegisterLines(FReq, a))
            AOut << line << "\n";
        if (const QString record = ZurRawRecordLine(FReq, a); !record.isEmpty())
            AOut << record << "\n";
        AOut.flush();
        return a.Code == cbeNoError;
    }

private:
    void Wait(const bool &ADone)
    {
        // Every request completes exactly once, so the loop always ends.
        if (!ADone)
            FLoop.exec();
    }

    TDUR207Client &FClient;
    const TCliConnection &FConn;
    const TZurRawRequest &FReq;
    QEventLoop FLoop;
};

} // namespace

int RunRaw(const QStringList &AArgs)
{
    TCliConnection conn;
    QStringList pos = AArgs;
    if (const QString error = TakeConnectionOptions(pos, conn); !error.isEmpty())
        return UsageError(error);
    bool yes = false;
    quint64 repeatMs = 0, times = 1;
    bool timesGiven = false;
    QString readAddr;
    QStringList rest;
    for (qsizetype i = 0; i < pos.size(); ++i) {
        const QString &a = pos[i];
        if (a == QLatin1String("--yes")) {
            yes = true;
        } else if (a == QLatin1String("--repeat") || a == QLatin1String("--times") ||
                   a == QLatin1String("--read-addr")) {
            if (i + 1 >= pos.size())
                return UsageError(QCoreApplication::translate("CliRaw", "%1 vyžaduje hodnotu").arg(a));
            const QString v = pos[++i];
            if (a == QLatin1String("--read-addr"))
                readAddr = v;
            else if (a == QLatin1String("--repeat") && !ParseUInt(v, 1, 3600000, repeatMs))
                return UsageError(QCoreApplication::translate(
                                      "CliRaw", "--repeat očekává milisekundy 1..3600000, ne \"%1\"")
                                      .arg(v));
            else if (a == QLatin1String("--times")) {
                if (!ParseUInt(v, 1, 1000000000, times))
                    return UsageError(
                        QCoreApplication::translate("CliRaw", "--times očekává počet, ne \"%1\"").arg(v));
                timesGiven = true;
            }
        } else {
            rest << a;
        }
    }
    TZurRawRequest req;
    if (const QString error = TZurRawRequest::Parse(rest, readAddr, req); !error.isEmpty())
        return UsageError(error);
    if (req.IsWrite() && !yes)
        return UsageError(
            QCoreApplication::translate("CliRaw", "FC %1 zapisuje do elektroměru; potvrďte volbou --yes")
                .arg(req.Func));
    if (repeatMs > 0 && !timesGiven)
        times = 0; // until interrupted

    TDUR207Client client;
    if (const QString error = OpenClientPort(client, conn); !error.isEmpty()) {
        QTextStream(stderr) << "rovav-cli: " << error << "\n";
        return kExitFailed;
    }
    TRawRun run(client, conn, req);
    if (req.IsWrite()) {
        if (const QString error = run.CheckPin(); !error.isEmpty()) {
            QTextStream(stderr) << "rovav-cli: " << error << "\n";
            return kExitFailed;
        }
    }
    QTextStream out(stdout);
    bool allOk = true;
    for (quint64 n = 0; times == 0 || n < times; ++n) {
        if (n > 0) {
            QEventLoop pause;
            QTimer::singleShot(int(repeatMs), &pause, &QEventLoop::quit);
            pause.exec();
        }
        allOk = run.SendOnce(out) && allOk;
    }
    return allOk ? kExitOk : kExitFailed;
}

} // namespace cli
