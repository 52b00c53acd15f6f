// Scoped bindings of client events: a slot takes one handler, the token
// empties it, a taken slot is refused, and client and token may go in
// either order.

#include "modbus/ModbusClient.h"

#include <QtTest>

#include <memory>

class TestClientBinding : public QObject
{
    Q_OBJECT

private slots:
    void bindCallsAndReleaseEmpties()
    {
        TModBusClient client;
        int calls = 0;
        {
            TBinding b = client.Bind(client.onError, [&](TMBCBError, const QString &) { ++calls; });
            QVERIFY(b.Bound());
            QVERIFY(bool(client.onError));
            client.onError(cbeTimeout, QString());
            QCOMPARE(calls, 1);
        }
        QVERIFY(!client.onError);
        // Free again: a second owner may bind.
        TBinding again = client.Bind(client.onError, [&](TMBCBError, const QString &) { calls += 10; });
        client.onError(cbeTimeout, QString());
        QCOMPARE(calls, 11);
    }

    void takenSlotAndEmptyHandlerAreRefused()
    {
#ifndef NDEBUG
        QSKIP("debug builds assert on a taken slot");
#endif
        TModBusClient client;
        int first = 0;
        TBinding b = client.Bind(client.onError, [&](TMBCBError, const QString &) { ++first; });
        QVERIFY_THROWS_EXCEPTION(EModbusError,
                                 (void)client.Bind(client.onError, [](TMBCBError, const QString &) {}));
        QVERIFY_THROWS_EXCEPTION(EModbusError, (void)client.Bind(client.onPortOpenClose, TMBCBOpenClosePort()));
        // The refused bind left the first handler in place.
        client.onError(cbeTimeout, QString());
        QCOMPARE(first, 1);
    }

    void moveKeepsOneOwner()
    {
        TModBusClient client;
        TBinding a = client.Bind(client.onError, [](TMBCBError, const QString &) {});
        TBinding b = std::move(a);
        QVERIFY(!a.Bound());
        QVERIFY(b.Bound());
        a = TBinding(); // the moved-from token releases nothing
        QVERIFY(bool(client.onError));
        // Assigning over a live token releases what it held.
        b = client.Bind(client.onInvalidData, [](const uint8_t *, int32_t, TMBCBError) {});
        QVERIFY(!client.onError);
        QVERIFY(bool(client.onInvalidData));
    }

    // Every order of destroying the client and two tokens bound to it.
    void destroyInEveryOrder_data()
    {
        QTest::addColumn<QList<int>>("order");
        QList<int> order{0, 1, 2};
        const char *names[] = {"client", "token A", "token B"};
        do {
            QStringList parts;
            for (int i : order)
                parts << QLatin1String(names[i]);
            QTest::newRow(qPrintable(parts.join(QStringLiteral(", ")))) << order;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    void destroyInEveryOrder()
    {
        QFETCH(QList<int>, order);
        auto client = std::make_unique<TModBusClient>();
        auto a = std::make_unique<TBinding>(client->Bind(client->onError, [](TMBCBError, const QString &) {}));
        auto b = std::make_unique<TBinding>(
            client->Bind(client->onPortOpenClose, [](bool, const QString &) {}));
        for (int i : order) {
            if (i == 0)
                client.reset();
            else if (i == 1)
                a.reset();
            else
                b.reset();
            if (client) {
                QCOMPARE(bool(client->onError), bool(a));
                QCOMPARE(bool(client->onPortOpenClose), bool(b));
            } else {
                QVERIFY(!a || !a->Bound());
                QVERIFY(!b || !b->Bound());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestClientBinding)
#include "tst_clientbinding.moc"
