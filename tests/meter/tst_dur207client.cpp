// The request every meter operation puts on the wire, and how answers are
// decoded into records, against an in-process Modbus TCP peer on 127.0.0.1
// that records each request and answers from a register map.

#include "meter/DUR207Client.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <map>

namespace {

// Minimal Modbus TCP slave: functions 3, 6, 16, 20 and 23 over one register
// map; unit 0 (broadcast) is recorded but never answered.
class TFakeMeterPeer : public QObject
{
public:
    // One received request, kept in arrival order.
    struct TRequest
    {
        uint8_t Unit;
        QByteArray Pdu;
    };

    // Addresses never written read as 0, because reads go through operator[].
    std::map<uint16_t, uint16_t> Registers;
    QByteArray FileRecord;      // bytes of every function-20 answer
    uint8_t ExceptionCode = 0;  // when set, every request gets this exception
    QList<TRequest> Requests;

    // Binds to an ephemeral port, which Port then reports.
    bool Listen() { return FServer.listen(QHostAddress::LocalHost); }
    uint16_t Port() const { return FServer.serverPort(); }

    TFakeMeterPeer()
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // Each socket keeps its bytes in the shared FBuffer, which works because the client
            // opens one connection at a time.
            while (QTcpSocket *s = FServer.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { OnData(s); });
        });
    }

    // Stores the values at consecutive addresses starting at AAddr, wrapping at 0xFFFF.
    void SetRegs(uint16_t AAddr, std::span<const uint16_t> AValues)
    {
        for (std::size_t i = 0; i < AValues.size(); ++i)
            Registers[static_cast<uint16_t>(AAddr + i)] = AValues[i];
    }

private:
    static uint16_t Word(const QByteArray &A, int AAt)
    {
        // Modbus words are big-endian: high byte first.
        return static_cast<uint16_t>((uint8_t(A[AAt]) << 8) | uint8_t(A[AAt + 1]));
    }
    static void PutWord(QByteArray &A, uint16_t AValue)
    {
        A.append(char(AValue >> 8));
        A.append(char(AValue & 0xFF));
    }
    void PutRegs(QByteArray &AOut, uint16_t AAddr, uint16_t ACount)
    {
        // Byte count first, then the registers, as in a function-3 or function-23 answer.
        AOut.append(char(2 * ACount));
        for (uint16_t i = 0; i < ACount; ++i)
            PutWord(AOut, Registers[static_cast<uint16_t>(AAddr + i)]);
    }

    // Builds the answer PDU for one request PDU. An ExceptionCode set by the test overrides every
    // function code.
    QByteArray Answer(const QByteArray &APdu)
    {
        const uint8_t fc = uint8_t(APdu[0]);
        QByteArray out(1, char(fc));
        if (ExceptionCode) {
            out[0] = char(fc | 0x80);
            out.append(char(ExceptionCode));
            return out;
        }
        switch (fc) {
        case 3:
            PutRegs(out, Word(APdu, 1), Word(APdu, 3));
            break;
        case 6:
            Registers[Word(APdu, 1)] = Word(APdu, 3);
            // Functions 6 and 16 answer by echoing the address and the value or count.
            out.append(APdu.mid(1, 4));
            break;
        case 16:
            for (int i = 0; i < Word(APdu, 3); ++i)
                Registers[static_cast<uint16_t>(Word(APdu, 1) + i)] = Word(APdu, 6 + 2 * i);
            out.append(APdu.mid(1, 4));
            break;
        case 20: {
            // Word 7 is the record length in registers, so bytes = 2 * length.
            const int bytes = 2 * Word(APdu, 7);
            // Response data length (bytes + 2), sub-response length (bytes + 1) and reference type
            // 6 come before the data.
            out.append(char(bytes + 2)).append(char(bytes + 1)).append(char(6));
            // FileRecord is padded with zeros, or truncated, to exactly the requested length.
            out.append(FileRecord.leftJustified(bytes, '\0', true));
            break;
        }
        case 23:
            // The write half (address at byte 5, count at byte 7, values from byte 10) runs before
            // the read half (address at byte 1, count at byte 3), so overlapping registers read
            // back what was just written.
            for (int i = 0; i < Word(APdu, 7); ++i)
                Registers[static_cast<uint16_t>(Word(APdu, 5) + i)] = Word(APdu, 10 + 2 * i);
            PutRegs(out, Word(APdu, 1), Word(APdu, 3));
            break;
        default:
            out[0] = char(fc | 0x80);
            // Any other function code gets exception 1.
            out.append(char(1));
        }
        return out;
    }

    void OnData(QTcpSocket *ASocket)
    {
        FBuffer += ASocket->readAll();
        // MBAP header: transaction id, protocol id, length, unit. The length counts the unit byte
        // and the PDU, so a whole frame is 6 + len bytes; a partial frame stays in the buffer for
        // the next readyRead.
        while (FBuffer.size() >= 7) {
            const int len = Word(FBuffer, 4);
            if (FBuffer.size() < 6 + len)
                return;
            const QByteArray mbap = FBuffer.left(7);
            const uint8_t unit = uint8_t(FBuffer[6]);
            const QByteArray pdu = FBuffer.mid(7, len - 1);
            FBuffer.remove(0, 6 + len);
            Requests.append({unit, pdu});
            // A broadcast is recorded but gets no answer.
            if (unit == 0)
                continue;
            const QByteArray answer = Answer(pdu);
            // The transaction and protocol ids are echoed so that the client can match the answer
            // to its request.
            QByteArray adu = mbap.left(4);
            PutWord(adu, static_cast<uint16_t>(answer.size() + 1));
            adu.append(char(unit)).append(answer);
            ASocket->write(adu);
        }
    }

    QTcpServer FServer;
    QByteArray FBuffer;
};

// Sends one operation; the bindings of the events its answers come through
// go into the list, which lives until the answers are in.
using TOperation =
    std::function<void(TDUR207Client &, const std::function<void()> &ADone, std::vector<TBinding> &ABindings)>;

QByteArray Hex(const char *AText)
{
    // Spaces are removed so that a table row can be written in readable groups.
    return QByteArray::fromHex(QByteArray(AText).replace(' ', ""));
}

} // namespace

Q_DECLARE_METATYPE(TOperation)

class TestDUR207Client : public QObject
{
    Q_OBJECT

    TFakeMeterPeer FPeer;
    // Recreated for each test so that no queue or binding carries over.
    std::unique_ptr<TDUR207Client> FClient;

    // Runs AOp and waits for AExpected completions.
    bool Run(const TOperation &AOp, int AExpected = 1)
    {
        int done = 0;
        std::vector<TBinding> bindings;
        // The bindings live only until the wait ends, and the events come through them while they
        // do.
        AOp(*FClient, [&done] { ++done; }, bindings);
        // Gives up after 5 s and returns false, which fails the QVERIFY in the caller.
        return QTest::qWaitFor([&] { return done >= AExpected; }, 5000);
    }

private slots:
    void initTestCase()
    {
        // One listening port serves all tests.
        QVERIFY(FPeer.Listen());
    }

    void init()
    {
        // The peer's state is reset so that each test sees only its own requests.
        FPeer.Requests.clear();
        FPeer.Registers.clear();
        FPeer.FileRecord.clear();
        FPeer.ExceptionCode = 0;
        FClient = std::make_unique<TDUR207Client>();
        bool opened = false;
        FClient->OpenPortTCP(QStringLiteral("127.0.0.1"), FPeer.Port(), [&](bool AOpened, const QString &) {
            opened = AOpened;
        });
        // Requests are sent only on an open connection.
        QTRY_VERIFY(opened);
    }

    void cleanup()
    {
        // Destroying the client closes its connection before the next init opens a new one.
        FClient.reset();
    }

    void requestOnTheWire_data()
    {
        QTest::addColumn<TOperation>("op");
        QTest::addColumn<int>("completions");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QList<QByteArray>>("pdus");

        // Builds an operation that reads one record from unit 7 and completes on the record's
        // event.
        auto read = [](void (TDUR207Client::*AOp)(uint8_t), auto TDUR207Client::*AEvent) {
            return TOperation([=](TDUR207Client &C, const std::function<void()> &ADone, std::vector<TBinding> &AB) {
                AB.push_back(C.Bind(C.*AEvent, [ADone](auto &&...) { ADone(); }));
                (C.*AOp)(7);
            });
        };
        // Each row's expected PDUs are given without the MBAP header; by default there is one
        // completion and unit 7.
        auto row = [](const char *AName, TOperation AOp, std::initializer_list<const char *> APdus,
                      int ACompletions = 1, int AUnit = 7) {
            QList<QByteArray> pdus;
            for (const char *p : APdus)
                pdus << Hex(p);
            QTest::newRow(AName) << AOp << ACompletions << AUnit << pdus;
        };
        using C = TDUR207Client;
        // Function 3 reads 0x1C = 28 registers from address 0.
        row("config_factory", read(&C::zur_read_config_factory, &C::on_zur_read_config_factory), {"03 0000 001C"});
        row("config_user", read(&C::zur_read_config_user, &C::on_zur_read_config_user), {"03 0100 0021"});
        row("rtc", read(&C::zur_read_rtc, &C::on_zur_read_rtc), {"03 01F0 0006"});
        row("measurement_values", read(&C::zur_read_measurement_values, &C::on_zur_read_measurement_values),
            {"03 0200 004E"});
        row("status", read(&C::zur_read_status, &C::on_zur_read_status), {"03 02B0 000D"});
        row("energy", read(&C::zur_read_energy, &C::on_zur_read_energy), {"03 02E8 0012"});
        row("statistics", read(&C::zur_read_statistics, &C::on_zur_read_statistics), {"03 0300 0026"});
        row("statistics_dt", read(&C::zur_read_statistics_dt, &C::on_zur_read_statistics_dt), {"03 0360 0036"});
        row("statistics_MB", read(&C::zur_read_statistics_MB, &C::on_zur_read_statistics_MB), {"03 03F0 0009"});
        row("storage_info", read(&C::zur_read_storage_info, &C::on_zur_read_storage_info), {"03 0400 004A"});
        row("dft_hr_i", read(&C::zur_read_dft_hr_i, &C::on_zur_read_dft_hr_i), {"03 0600 0060"});
        row("dft_hr_u", read(&C::zur_read_dft_hr_u, &C::on_zur_read_dft_hr_u), {"03 0660 006C"});
        row("fw_update_info", read(&C::zur_read_fw_update_info, &C::on_zur_read_fw_update_info), {"03 F300 0006"});

        // All four file-record events are bound because each row raises only one of them.
        auto fileRead = [](std::function<void(TDUR207Client &)> AOp) {
            return TOperation([AOp](TDUR207Client &Cl, const std::function<void()> &ADone, std::vector<TBinding> &AB) {
                AB.push_back(Cl.Bind(Cl.on_zur_read_filerec_aggregated, [ADone](auto &&...) { ADone(); }));
                AB.push_back(Cl.Bind(Cl.on_zur_read_filerec_mstream, [ADone](auto &&...) { ADone(); }));
                AB.push_back(Cl.Bind(Cl.on_zur_read_filerec_mfile, [ADone](auto &&...) { ADone(); }));
                AB.push_back(Cl.Bind(Cl.on_zur_search_file_record, [ADone](auto &&...) { ADone(); }));
                AOp(Cl);
            });
        };
        row("aggregated P2 123456",
            fileRead([](TDUR207Client &Cl) { Cl.zur_read_filerec_aggregated(7, 2, 123456); }),
            {"14 07 06 400C 0D80 0055"});
        row("mstream 9999", fileRead([](TDUR207Client &Cl) { Cl.zur_read_filerec_mstream(7, 9999); }),
            {"14 07 06 2000 270F 0079"});
        // 10000 moves to the next file, 0x2001, with record 0, so each file in the stream holds
        // 10000 records.
        row("mstream 10000", fileRead([](TDUR207Client &Cl) { Cl.zur_read_filerec_mstream(7, 10000); }),
            {"14 07 06 2001 0000 0079"});
        row("mfile 12345", fileRead([](TDUR207Client &Cl) { Cl.zur_read_filerec_mfile(7, 12345); }),
            {"14 07 06 E000 0929 004E"});
        row("search", fileRead([](TDUR207Client &Cl) {
                Cl.zur_search_file_record(7, 3, DateTimeFromQt(QDateTime(QDate(2024, 4, 4), QTime(22, 48, 45))));
            }),
            {"17 0480 000A 0480 0003 06 0003 6C2D 1109"});

        auto more = [](std::function<void(TDUR207Client &, TMBCBWriteMore)> AOp) {
            return TOperation([AOp](TDUR207Client &Cl, const std::function<void()> &ADone, std::vector<TBinding> &) {
                AOp(Cl, [ADone](auto &&...) { ADone(); });
            });
        };
        auto one = [](std::function<void(TDUR207Client &, TMBCBWriteOne)> AOp) {
            return TOperation([AOp](TDUR207Client &Cl, const std::function<void()> &ADone, std::vector<TBinding> &) {
                AOp(Cl, [ADone](auto &&...) { ADone(); });
            });
        };
        auto rw = [](std::function<void(TDUR207Client &, TMBCBReadWrite)> AOp) {
            return TOperation([AOp](TDUR207Client &Cl, const std::function<void()> &ADone, std::vector<TBinding> &) {
                AOp(Cl, [ADone](auto &&...) { ADone(); });
            });
        };
        // Byte count 0x38 = 56 for 28 registers. Vendor name 'A','B' becomes 0x4142, and
        // revision_fw 1184308 (0x00121234) is sent low word first as 1234 0012.
        const QByteArray factory = "10 0000 001C 38 4142" + QByteArray(" 0000").repeated(15) + " 1234 0012"
                                   + QByteArray(" 0000").repeated(10);
        row("write config_factory swaps characters", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                TDUR207_config_factory rec{};
                rec.vendor_name[0] = 'A';
                rec.vendor_name[1] = 'B';
                rec.revision_fw = 1184308;
                Cl.zur_write_config_factory(7, rec, std::move(ACb));
            }),
            {factory.constData()});
        row("write rtc", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                // The fields go out one register each: 2024 is 0x07E8, and the time fields follow
                // in the order given.
                Cl.zur_write_rtc(7, TDUR207_RTC{2024, 4, 4, 22, 48, 45}, std::move(ACb));
            }),
            {"10 01F0 0006 0C 07E8 0004 0004 0016 0030 002D"});
        row("write pin", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                Cl.zur_write_pin(7, 0x12345678, std::move(ACb));
            }),
            {"10 00F0 0002 04 5678 1234"});
        row("write new pin", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                // The old PIN 1234 (0x04D2) goes first, then the new one, each 32 bits low word
                // first.
                Cl.zur_write_pin_new(7, 1234, 0x00015678, std::move(ACb));
            }),
            {"10 00F0 0004 08 04D2 0000 5678 0001"});
        row("factory access code", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                Cl.zur_write_factory_access_code(7, 0xA5A55A5A, std::move(ACb));
            }),
            {"10 FFFD 0002 04 5A5A A5A5"});
        // Only the 0x00ABCDEF and the new id 5 are sent, to unit 0. The peer never answers a
        // broadcast, yet one completion is expected.
        row("change unit id is a broadcast", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                Cl.zur_change_unit_id(5, 0x00ABCDEF, std::move(ACb));
            }),
            {"10 00F4 0003 06 CDEF 00AB 0005"}, 1, 0);
        row("fw_update_rec", more([](TDUR207Client &Cl, TMBCBWriteMore ACb) {
                TDUR207_fw_update_rec rec{};
                rec.size = 128;
                rec.index = 3;
                rec.buf[0] = 0x11;
                rec.buf[127] = 0x22;
                Cl.zur_write_fw_update_rec(7, rec, std::move(ACb));
            }),
            {("10 F310 0043 86 0080 0003 0000 0011" + QByteArray(" 0000").repeated(62) + " 2200").constData()});
        row("clear files 0x5", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) {
                // Value 0xC000 | (mask << 4): mask 0x5 gives C050.
                Cl.zur_clear_files(7, 0x5, std::move(ACb));
            }),
            {"06 00FF C050"});
        row("clear files ignores high bits", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) {
                // Only the low four bits count: 0x13 becomes 0x3 and gives C030.
                Cl.zur_clear_files(7, 0x13, std::move(ACb));
            }),
            {"06 00FF C030"});
        row("clear file P3", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) {
                // P3 is bit 1 << (3 - 1) = 4 of the mask, giving C040.
                Cl.zur_clear_file(7, 3, std::move(ACb));
            }),
            {"06 00FF C040"});
        row("clear all", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) { Cl.zur_clear_all(7, std::move(ACb)); }),
            {"06 00FF CFFF"});
        row("clear statistics_MB", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) {
                Cl.zur_clear_statistics_MB(7, std::move(ACb));
            }),
            {"06 00FF C001"});
        row("clear statistics", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) {
                Cl.zur_clear_statistics(7, std::move(ACb));
            }),
            {"06 00FF C002"});
        row("clear energy", one([](TDUR207Client &Cl, TMBCBWriteOne ACb) {
                Cl.zur_clear_energy(7, std::move(ACb));
            }),
            {"06 00FF C004"});
        row("restart sends two requests",
            one([](TDUR207Client &Cl, TMBCBWriteOne ACb) { Cl.zur_restart(7, std::move(ACb)); }),
            {"06 FFFF 8920", "06 FFFF 5658"}, 2);
        row("echo", rw([](TDUR207Client &Cl, TMBCBReadWrite ACb) {
                const std::vector<uint16_t> values{1, 2, 3};
                // Only the first 2 of the 3 values go out, because the count argument limits the
                // echo.
                Cl.zur_test_echo(7, values, 2, std::move(ACb));
            }),
            {"17 0700 0002 0700 0002 04 0001 0002"});
        row("calibration", rw([](TDUR207Client &Cl, TMBCBReadWrite ACb) {
                Cl.zur_do_calibration(7, TDUR207_calibration_parameters{6, 1, 230.5f, 1000}, std::move(ACb));
            }),
            {"17 F210 0001 F200 0006 0C 0006 0001 8000 4366 03E8 0000"});
    }
    void requestOnTheWire()
    {
        QFETCH(TOperation, op);
        QFETCH(int, completions);
        QFETCH(int, unit);
        QFETCH(QList<QByteArray>, pdus);
        QVERIFY(Run(op, completions));
        // Waits until the peer has logged every request, then checks each against the table in
        // order.
        QTRY_COMPARE(FPeer.Requests.size(), pdus.size());
        for (int i = 0; i < pdus.size(); ++i) {
            QCOMPARE(FPeer.Requests[i].Pdu.toHex(' '), pdus[i].toHex(' '));
            QCOMPARE(int(FPeer.Requests[i].Unit), unit);
        }
    }

    void configFactoryDecoded_data()
    {
        QTest::addColumn<uint16_t>("protoLow");
        QTest::addColumn<bool>("compatible");
        // The third and fourth words (protoLow, then 0x0012) form 0x001251DB = 1200603, which must
        // be reported compatible; 1200604 must not.
        QTest::newRow("1200603 compatible") << uint16_t(0x51DB) << true;
        QTest::newRow("1200604 not") << uint16_t(0x51DC) << false;
    }
    void configFactoryDecoded()
    {
        QFETCH(uint16_t, protoLow);
        QFETCH(bool, compatible);
        // The vendor name is read high byte first and stops at the zero byte, giving "ABC".
        const uint16_t regs[] = {0x4142, 0x4300};
        FPeer.SetRegs(0, regs);
        const uint16_t revs[] = {0x1234, 0x0012, protoLow, 0x0012};
        FPeer.SetRegs(16, revs);
        TDUR207_config_factory got{};
        // Starts opposite to the expected value so that the event must set it.
        bool gotCompatible = !compatible;
        int calls = 0;
        const TBinding config_factoryBinding = FClient->Bind(FClient->on_zur_read_config_factory, [&](uint8_t AID, TMBCBError ACode, const QString &,
                                                  const TDUR207_config_factory &AData, bool ACompatible) {
            QCOMPARE(AID, uint8_t(7));
            QCOMPARE(ACode, cbeNoError);
            got = AData;
            gotCompatible = ACompatible;
            ++calls;
        });
        FClient->zur_read_config_factory(7);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(DUR207VendorName(got), QStringLiteral("ABC"));
        QCOMPARE(got.revision_fw, 1184308u);
        QCOMPARE(gotCompatible, compatible);
    }

    void failedReadDeliversZeroRecord()
    {
        // Every request gets exception 2.
        FPeer.ExceptionCode = 2;
        TMBCBError code = cbeNoError;
        QString text;
        bool compatible = false;
        TDUR207_config_factory got{};
        got.revision_proto = 0xFFFFFFFF;
        const TBinding config_factoryBinding = FClient->Bind(FClient->on_zur_read_config_factory, [&](uint8_t, TMBCBError ACode, const QString &AText,
                                                  const TDUR207_config_factory &AData, bool ACompatible) {
            code = ACode;
            text = AText;
            got = AData;
            compatible = ACompatible;
        });
        FClient->zur_read_config_factory(7);
        QTRY_COMPARE(code, cbe_ILLEGAL_DATA_ADDRESS);
        QCOMPARE(text, QStringLiteral("Device error: ILLEGAL_DATA_ADDRESS"));
        // A failed read reports compatible as true and delivers an all-zero record, overwriting
        // the 0xFFFFFFFF set above.
        QVERIFY(compatible);
        const TDUR207_config_factory zero{};
        QVERIFY(std::memcmp(&got, &zero, sizeof got) == 0);
    }

    void searchDeliversRecordNumber()
    {
        // result_code 0, result_index, result_dt, result_file_no 0x2003, result_rec_no 17.
        const uint16_t answer[] = {0, 0, 0, 0, 0x7531, 0, 0x6C2D, 0x1109, 0x2003, 17};
        FPeer.SetRegs(1152, answer);
        uint16_t fid = 0;
        uint32_t recNo = 0;
        TDUR207_filerec_search_info got{};
        const TBinding search_file_recordBinding = FClient->Bind(FClient->on_zur_search_file_record, [&](uint8_t, TMBCBError, const QString &,
                                                 const TDUR207_filerec_search_info &AData, uint16_t Afid,
                                                 uint32_t ARecNo) {
            got = AData;
            fid = Afid;
            recNo = ARecNo;
        });
        // 0x2003 and 17 give 3 * 10000 + 17 = 30017, with the same 10000-records-per-file split as
        // the requests above.
        FClient->zur_search_file_record(7, 1, UnpackDateTime(0x11096C2D));
        QTRY_COMPARE(recNo, 30017u);
        QCOMPARE(fid, uint16_t(1)); // echoed by the peer from the written registers
        QCOMPARE(got.search_dt, 0x11096C2Du);
        QCOMPARE(got.result_index, 30001u);
        QCOMPARE(got.result_dt, 0x11096C2Du);
    }

    void fileRecordTakenByteForByte()
    {
        // header: status 0, datetime 0x11096C2D; then system_time_ms 0x01020304.
        FPeer.FileRecord = Hex("0000 2D6C0911 04030201");
        TDUR207_filerec_aggregated got{};
        bool called = false;
        const TBinding filerec_aggregatedBinding = FClient->Bind(FClient->on_zur_read_filerec_aggregated, [&](uint8_t, TMBCBError ACode, const QString &,
                                                      const TDUR207_filerec_aggregated &AData) {
            QCOMPARE(ACode, cbeNoError);
            got = AData;
            called = true;
        });
        FClient->zur_read_filerec_aggregated(7, 3, 5);
        QTRY_VERIFY(called);
        QCOMPARE(got.header.datetime, 0x11096C2Du);
        QCOMPARE(got.system_time_ms, 0x01020304u);
    }

    void invalidFidSendsNothing_data()
    {
        QTest::addColumn<TOperation>("op");
        QTest::addColumn<QString>("message");
        // Valid profile numbers are 1 to 4, so 0, 5 and 8 are rejected.
        QTest::newRow("clear file 5") << TOperation([](TDUR207Client &Cl, const std::function<void()> &, std::vector<TBinding> &) {
            Cl.zur_clear_file(7, 5, {});
        }) << QStringLiteral("Invalid FID(5)!");
        QTest::newRow("clear file 0") << TOperation([](TDUR207Client &Cl, const std::function<void()> &, std::vector<TBinding> &) {
            Cl.zur_clear_file(7, 0, {});
        }) << QStringLiteral("Invalid FID(0)!");
        QTest::newRow("aggregated fid 8") << TOperation([](TDUR207Client &Cl, const std::function<void()> &, std::vector<TBinding> &) {
            Cl.zur_read_filerec_aggregated(7, 8, 1);
        }) << QStringLiteral("Invalid FID(8)!");
    }
    void invalidFidSendsNothing()
    {
        QFETCH(TOperation, op);
        QFETCH(QString, message);
        try {
            std::vector<TBinding> none;
            // The invalid FID throws synchronously, inside the call.
            op(*FClient, {}, none);
            QFAIL("no exception");
        } catch (const EDUR207Error &e) {
            QCOMPARE(e.Message(), message);
        }
        // A marker request is the first thing the peer sees.
        QVERIFY(Run([](TDUR207Client &Cl, const std::function<void()> &ADone, std::vector<TBinding> &AB) {
            AB.push_back(Cl.Bind(Cl.on_zur_read_rtc, [ADone](auto &&...) { ADone(); }));
            Cl.zur_read_rtc(7);
        }));
        // The peer's first and only request is the marker, so the rejected call put nothing on the
        // wire.
        QCOMPARE(FPeer.Requests.size(), 1);
        QCOMPARE(FPeer.Requests[0].Pdu, Hex("03 01F0 0006"));
    }
};

QTEST_GUILESS_MAIN(TestDUR207Client)
#include "tst_dur207client.moc"
