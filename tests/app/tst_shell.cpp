// Rules of the main window that need no widget: refresh pass reads, panel
// and caption texts, error counting, menu enabling, settings location,
// window placement, input checks of the dialogs.

#include "app/InputChecks.h"
#include "app/PageRefresh.h"
#include "app/ShellLogic.h"
#include "app/ShellSettings.h"
#include "base/IniFileLS.h"
#include "app/StartFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

// These types travel in QTest data columns, which needs them declared as metatypes.
Q_DECLARE_METATYPE(TShellPortState)
Q_DECLARE_METATYPE(TMenuInputs)
Q_DECLARE_METATYPE(TMenuStates)
Q_DECLARE_METATYPE(TZurEditInput)

using Reads = std::vector<TPageZurRefreshData>;

class TTestShell : public QObject
{
    Q_OBJECT
private slots:
    // 0x2002 is bit 1 plus bit 13, so refresh_config_factory sits at bit 1 and refresh_dft_hr_u at
    // bit 13; swapping the first for refresh_disable leaves bit 0 plus bit 13, which is 0x2001.
    void refreshSetBits()
    {
        TPageZurRefreshDataSet s{refresh_config_factory, refresh_dft_hr_u};
        QCOMPARE(s.Bits(), uint16_t(0x2002));
        s.Exclude(refresh_config_factory);
        s << refresh_disable;
        QCOMPARE(s.Bits(), uint16_t(0x2001));
        QVERIFY(s.Contains(refresh_disable) && !s.Contains(refresh_config_factory));
    }

    // An empty set still asks for both configurations. 0x3FFF includes bit 0, refresh_disable, so
    // nothing is read. 0x3FFE sets bits 1 to 13 and yields all thirteen reads in ordinal order.
    void refreshPassReads_data()
    {
        QTest::addColumn<uint16_t>("bits");
        QTest::addColumn<Reads>("reads");
        QTest::newRow("nobody asks: both configurations")
            << uint16_t(0) << Reads{refresh_config_factory, refresh_config_user};
        QTest::newRow("disable wins over everything") << uint16_t(0x3FFF) << Reads{};
        // The set is built in the order dft_hr_u, status, config_user, but the reads come out
        // sorted by member value.
        QTest::newRow("ordinal order, not insertion order")
            << TPageZurRefreshDataSet{refresh_dft_hr_u, refresh_status, refresh_config_user}.Bits()
            << Reads{refresh_config_user, refresh_status, refresh_dft_hr_u};
        QTest::newRow("all thirteen reads") << uint16_t(0x3FFE)
            << Reads{refresh_config_factory, refresh_config_user, refresh_rtc, refresh_measurement_values,
                     refresh_status, refresh_energy, refresh_statistics, refresh_statistics_dt,
                     refresh_statistics_MB, refresh_storage_info, refresh_fw_update_info, refresh_dft_hr_i,
                     refresh_dft_hr_u};
        // 0xC000 sets bits 14 and 15, which name no member, next to the rtc bit; only the rtc read
        // comes out.
        QTest::newRow("bits above the last member send nothing extra")
            << uint16_t(0xC000 | (1u << refresh_rtc)) << Reads{refresh_rtc};
    }
    void refreshPassReads()
    {
        QFETCH(uint16_t, bits);
        QFETCH(Reads, reads);
        QCOMPARE(RefreshPassReads(TPageZurRefreshDataSet::FromBits(bits)), reads);
    }

    // Each row gives a port state, the device description, the expected status panel text and the
    // expected window caption. The caption gets a bracketed suffix whenever the description is not
    // empty, and stays the bare base text otherwise.
    void portTexts_data()
    {
        QTest::addColumn<TShellPortState>("state");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("caption");
        const QString base = QStringLiteral("ROVAV - prohlížeč dat elektroměru DUR207 od REZODIZ");
        const QString desc = QStringLiteral("TCP, 127.0.0.1, 502, 1");
        QTest::newRow("closed, no description")
            << TShellPortState{} << QString() << QStringLiteral("PORT UZAVŘEN") << base;
        // With only the third flag set, the panel reports the port as opening and the caption as
        // connecting.
        QTest::newRow("opening")
            << TShellPortState{false, false, true, false, desc, {}, {}} << QStringLiteral("Rozvaděč")
            << QStringLiteral("PORT (TCP, 127.0.0.1, 502, 1) - OTEVÍRÁNÍ...")
            << base + QStringLiteral(" (Rozvaděč - PŘIPOJOVÁNÍ...)");
        QTest::newRow("open, probing")
            << TShellPortState{false, true, false, false, desc, {}, {}} << QStringLiteral("M1")
            << QStringLiteral("PORT (TCP, 127.0.0.1, 502, 1) - OTEVŘEN") << base + QStringLiteral(" (M1 - NEPŘIPOJENO)");
        QTest::newRow("connected")
            << TShellPortState{false, true, false, true, desc, {}, {}} << QStringLiteral("M1")
            << QStringLiteral("PORT (TCP, 127.0.0.1, 502, 1) - OTEVŘEN") << base + QStringLiteral(" (M1 - PŘIPOJENO)");
        // With both the second and third flags set, the open port is reported, not the opening
        // one.
        QTest::newRow("closing reports the open port first")
            << TShellPortState{false, true, true, true, desc, {}, {}} << QStringLiteral("M1")
            << QStringLiteral("PORT (TCP, 127.0.0.1, 502, 1) - OTEVŘEN") << base + QStringLiteral(" (M1 - PŘIPOJENO)");
        // The first flag with a folder text overrides everything: the panel names the folder and
        // the caption says OFFLINE even though the fourth flag is set.
        QTest::newRow("offline wins")
            << TShellPortState{true, false, false, true, desc, QStringLiteral("/media/k/DUR207"), {}} << QStringLiteral("M1")
            << QStringLiteral("OFFLINE (/media/k/DUR207)") << base + QStringLiteral(" (M1 - OFFLINE)");
        // With the first flag and the last text set, the panel names archive and meter from that
        // text instead of a folder.
        QTest::newRow("archive names archive and meter")
            << TShellPortState{true, false, false, false, desc, {}, QStringLiteral("archive.sqlite, 2070001")}
            << QStringLiteral("M1") << QStringLiteral("ARCHIV (archive.sqlite, 2070001)")
            << base + QStringLiteral(" (M1 - ARCHIV)");
        // A %1 in the description must show up literally in the caption, so the description must
        // never be handed to a further QString::arg step as a format string.
        QTest::newRow("description with a placeholder stays as typed")
            << TShellPortState{} << QStringLiteral("50%1 load")
            << QStringLiteral("PORT UZAVŘEN") << base + QStringLiteral(" (50%1 load - NEPŘIPOJENO)");
    }
    void portTexts()
    {
        QFETCH(TShellPortState, state);
        QFETCH(QString, description);
        QFETCH(QString, panel);
        QFETCH(QString, caption);
        QCOMPARE(PortStatusText(state), panel);
        QCOMPARE(WindowCaption(state, description), caption);
    }

    // The same text again gets a " (Nx)" repeat suffix, and a different text starts over. Empty
    // texts come back empty, and Count is still 1 after two of them in a row.
    void errorCounting()
    {
        TErrorCounter c;
        const QString t = QStringLiteral("No response (timeout)");
        QCOMPARE(c.Next(t), t);
        QCOMPARE(c.Next(t), t + QStringLiteral(" (2x)"));
        QCOMPARE(c.Next(t), t + QStringLiteral(" (3x)"));
        QCOMPARE(c.Next(QStringLiteral("CRC error")), QStringLiteral("CRC error"));
        QCOMPARE(c.Next(t), t);
        QCOMPARE(c.Next(QString()), QString());
        QCOMPARE(c.Next(QString()), QString()); // an empty text never counts up
        QCOMPARE(c.Count(), 1);
        // Each "\r\n" becomes one space while a lone "\n" stays: "a\r\nb\nc\r\n" turns into "a
        // b\nc ".
        QCOMPARE(StatusBarText(QStringLiteral("a\r\nb\nc\r\n")), QStringLiteral("a b\nc "));
    }

    // Each row copies an earlier expectation and changes only what its inputs affect. With the
    // second input set, neither Connect nor Disconnect is enabled, whatever the third input says;
    // with only the third, Disconnect joins the enabled Connect.
    void menuStates_data()
    {
        QTest::addColumn<TMenuInputs>("in");
        QTest::addColumn<TMenuStates>("out");
        TMenuStates none;
        QTest::newRow("nothing selected") << TMenuInputs{} << none;
        TMenuStates sel = none;
        sel.Connect = sel.Edit = sel.Remove = true;
        QTest::newRow("row selected") << TMenuInputs{true, false, false, false, false, false} << sel;
        TMenuStates opening = sel;
        opening.Connect = false;
        QTest::newRow("opening: neither connect nor disconnect") << TMenuInputs{true, true, false, false, false, false} << opening;
        TMenuStates open = sel;
        open.Disconnect = true;
        QTest::newRow("open port") << TMenuInputs{true, false, true, false, false, false} << open;
        TMenuStates closing = opening;
        QTest::newRow("closing") << TMenuInputs{true, true, true, false, false, false} << closing;
        TMenuStates changedOffline = none;
        changedOffline.Save = true;
        changedOffline.OnlineChecked = false;
        changedOffline.OfflineChecked = true;
        // The fourth input alone enables Save; the fifth moves the check mark from online to
        // offline.
        QTest::newRow("changed list, offline") << TMenuInputs{false, false, false, true, true, false} << changedOffline;
        TMenuStates archive = none;
        archive.OnlineChecked = false;
        archive.ArchiveChecked = true;
        // With the fifth and sixth inputs both set, only ArchiveChecked is on: the sixth takes the
        // check mark away from offline.
        QTest::newRow("archive: only its entry checked") << TMenuInputs{false, false, false, false, true, true} << archive;
    }
    void menuStates()
    {
        QFETCH(TMenuInputs, in);
        QFETCH(TMenuStates, out);
        QVERIFY(MenuStates(in) == out);
    }

    // The settings file takes the executable's base name with .ini, keeping its case. It goes next
    // to the executable unless the third argument is true or the program folder cannot be written,
    // in which case it goes to the configuration folder.
    void settingsFileName()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString bin = tmp.filePath(QStringLiteral("bin"));
        const QString cfg = tmp.filePath(QStringLiteral("cfg"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(cfg));
        const QString exe = bin + QStringLiteral("/rovav");
        QCOMPARE(SettingsFileNameFor(exe, cfg), bin + QStringLiteral("/rovav.ini"));
        QCOMPARE(SettingsFileNameFor(bin + QStringLiteral("/ROVAV.exe"), cfg), bin + QStringLiteral("/ROVAV.ini"));
        // An installed program never writes into its program folder, even
        // when it may (run as root from /usr/bin).
        QCOMPARE(SettingsFileNameFor(exe, cfg, true), cfg + QStringLiteral("/rovav.ini"));
        // With the owner's write bit gone, the program folder must be refused. An account that
        // ignores the bits would still see it writable, so the last check is skipped then.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
        if (QFileInfo(bin).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(SettingsFileNameFor(exe, cfg), cfg + QStringLiteral("/rovav.ini"));
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The expected column holds a path relative to the temporary folder for accepted files, or a
    // fragment of the Czech error text for refused ones.
    void startArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<TStartFileKind>("kind");
        QTest::addColumn<QString>("pathOrError"); // file name relative to the folder, or a piece of the error
        QTest::newRow("nothing") << QStringList{} << TStartFileKind::None << QString();
        QTest::newRow("device list") << QStringList{"list.zur"} << TStartFileKind::DeviceList << "list.zur";
        QTest::newRow("firmware package, suffix in capitals") << QStringList{"PKG.FWP"}
                                                              << TStartFileKind::FirmwarePackage << "PKG.FWP";
        QTest::newRow("file URL") << QStringList{"file://DIR/list.zur"} << TStartFileKind::DeviceList << "list.zur";
        QTest::newRow("missing file") << QStringList{"none.zur"} << TStartFileKind::Refused << "nebyl nalezen";
        // A directory ending in .zur is refused with the same message as a missing file.
        QTest::newRow("folder named like a list") << QStringList{"folder.zur"} << TStartFileKind::Refused
                                                  << "nebyl nalezen";
        QTest::newRow("other kind of file") << QStringList{"notes.txt"} << TStartFileKind::Refused
                                            << "není seznam elektroměrů";
        QTest::newRow("two files") << QStringList{"list.zur", "PKG.FWP"} << TStartFileKind::Refused
                                   << "jen jeden soubor";
    }
    void startArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(TStartFileKind, kind);
        QFETCH(QString, pathOrError);
        QTemporaryDir tmp;
        QDir dir(tmp.path());
        // Opening for writing creates the three empty files; each QFile closes when it leaves
        // scope.
        for (const char *name : {"list.zur", "PKG.FWP", "notes.txt"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(dir.mkdir(QStringLiteral("folder.zur")));
        for (QString &a : args)
            a = a.startsWith(QLatin1String("file://")) ? a.replace(QLatin1String("DIR"), tmp.path())
                                                      : dir.filePath(a);
        const TStartFile file = ParseStartArguments(args);
        QCOMPARE(file.Kind, kind);
        if (kind == TStartFileKind::Refused) {
            QVERIFY2(file.Error.contains(pathOrError), qPrintable(file.Error));
            QVERIFY(file.Path.isEmpty());
        } else {
            // An accepted file's Path is the absolute path inside the folder, and the None row
            // expects an empty Path.
            QCOMPARE(file.Path, pathOrError.isEmpty() ? QString() : dir.filePath(pathOrError));
            QVERIFY(file.Error.isEmpty());
        }
    }

    // On a 1920×1080 screen the size is cut to the screen, the left edge is held between 0 and
    // 1880 and the top between 0 and 1040, so at least 40 pixels stay on screen. For example, left
    // 5000 becomes 1920 − 40 = 1880, and top 1500 becomes 1080 − 40 = 1040.
    void windowClamp_data()
    {
        QTest::addColumn<QRect>("in");
        QTest::addColumn<QRect>("out");
        QTest::newRow("fits") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        QTest::newRow("left beyond the right edge") << QRect(5000, 50, 800, 600) << QRect(1880, 50, 800, 600);
        QTest::newRow("top above the screen") << QRect(10, -200, 800, 600) << QRect(10, 0, 800, 600);
        QTest::newRow("negative left, oversize") << QRect(-5, 1500, 3000, 2000) << QRect(0, 1040, 1920, 1080);
    }
    void windowClamp()
    {
        QFETCH(QRect, in);
        QFETCH(QRect, out);
        QCOMPARE(ClampWindowRect(in, QSize(1920, 1080)), out);
    }

    // The window's section is rewritten in its fixed key order; keys the
    // program does not know and other sections survive, absent keys keep
    // the defaults.
    void settingsSection()
    {
        TIniFileLocaleSafe ini;
        // The text holds a foreign section, an unknown key in ROVAV, ZurIndex=2 and only the dark
        // theme's check mark. Keys it lacks keep their defaults: the light theme stays checked and
        // named Windows10, and the Window set before Read stays as it was.
        ini.SetText(QStringLiteral("[Cizí]\nklíč=hodnota\n[ROVAV]\nCizíKlíč=1\nZurIndex=2\nDarkTheme.Checked=1\n"));
        TShellSettings set;
        set.Window = QRect(10, 20, 300, 200);
        set.Read(ini);
        QCOMPARE(set.ZurIndex, 2);
        QVERIFY(set.DarkChecked && set.LightChecked);
        QCOMPARE(set.LightTheme, QStringLiteral("Windows10"));
        QCOMPARE(set.Window, QRect(10, 20, 300, 200));
        // A path with non-ASCII letters checks that LastFileName comes back unchanged after Write
        // and Read.
        set.LastFileName = QStringLiteral("/tmp/měřáky.zur");
        set.Write(ini);
        // Write adds every known key, including those absent before, and leaves the unknown key
        // after them.
        QCOMPARE(ini.ReadSection(QStringLiteral("ROVAV")),
                 (QStringList{"Window.Maximized", "Window.Left", "Window.Top", "Window.Width", "Window.Height",
                              "LastFileName", "PageIndex", "ZurIndex", "DarkTheme.Name", "DarkTheme.Checked",
                              "LightTheme.Name", "LightTheme.Checked", "CizíKlíč"}));
        QCOMPARE(ini.ReadString(QStringLiteral("Cizí"), QStringLiteral("klíč"), QString()), QStringLiteral("hodnota"));
        TShellSettings back;
        back.Read(ini);
        QCOMPARE(back.Window, set.Window);
        QCOMPARE(back.LastFileName, set.LastFileName);
    }

    // FindThemeName ignores case: "windows10 slategray" is found at index 14, the last of the
    // fifteen dark names. A name from neither list gives −1.
    void versionAndThemes()
    {
        QCOMPARE(VersionText(1, 2, 3, 4), QStringLiteral("1.2.3.4"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(ProgramVersionText()).hasMatch());
        QCOMPARE(LightThemeNames().size(), 14);
        QCOMPARE(DarkThemeNames().size(), 15);
        QCOMPARE(FindThemeName(DarkThemeNames(), QStringLiteral("windows10 slategray")), 14);
        QCOMPARE(FindThemeName(LightThemeNames(), QStringLiteral("Carbon")), -1);
    }

    // The first candidate whose DUR207 entry is a directory wins. In a, DUR207 is a plain file, so
    // b is returned even though c also has one; with no match the result is empty.
    void dur207FolderSearch()
    {
        QTemporaryDir tmp;
        const QString a = tmp.filePath(QStringLiteral("a")), b = tmp.filePath(QStringLiteral("b")),
                      c = tmp.filePath(QStringLiteral("c"));
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b + QStringLiteral("/DUR207")) && QDir().mkpath(c + QStringLiteral("/DUR207")));
        QFile f(a + QStringLiteral("/DUR207")); // a file of that name is no folder
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(FindDUR207Folder({a, b, c}), b + QStringLiteral("/DUR207"));
        QCOMPARE(FindDUR207Folder({a}), QString());
    }

    // Spaces around the number are allowed, and hex needs a $ or 0x prefix but takes either letter
    // case. Results wrap modulo 2^32: −1 gives 0xFFFFFFFF, and 4294967297 = 2^32 + 1 gives 1. A
    // prefix with no digits, hex letters without a prefix, trailing letters or a lone sign are
    // rejected.
    void integerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint32_t>("value");
        QTest::newRow("decimal") << QStringLiteral(" 1234 ") << true << 1234u;
        QTest::newRow("dollar hex") << QStringLiteral("$FFff") << true << 0xFFFFu;
        QTest::newRow("0x hex") << QStringLiteral("0x10") << true << 16u;
        QTest::newRow("negative wraps") << QStringLiteral("-1") << true << 0xFFFFFFFFu;
        QTest::newRow("beyond 2^32 wraps") << QStringLiteral("4294967297") << true << 1u;
        QTest::newRow("empty") << QString() << false << 0u;
        QTest::newRow("letter after digits") << QStringLiteral("12a") << false << 0u;
        QTest::newRow("bare prefix") << QStringLiteral("0x") << false << 0u;
        QTest::newRow("hex digit without prefix") << QStringLiteral("FF") << false << 0u;
        QTest::newRow("sign only") << QStringLiteral("-") << false << 0u;
    }
    void integerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(uint32_t, value);
        const auto v = ParseIntegerText(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, value);
    }

    // The network row, port type 1, leaves the serial choices at −1 and passes. The serial row,
    // port type 0, leaves host and port empty and passes. So each set of fields is checked only
    // for its own port type, and port type 2 also needs a host.
    void zurEditChecks_data()
    {
        QTest::addColumn<TZurEditInput>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        const TZurEditInput tcp{QStringLiteral("M"), QStringLiteral("1"), 1, QStringLiteral("h"), QStringLiteral("502"), {}, -1, -1};
        const TZurEditInput com{QStringLiteral("M"), QStringLiteral("247"), 0, {}, {}, QStringLiteral("ttyS0"), 12, 0};
        // Copies the base input, applies the lambda to the copy and returns it, so each row
        // differs from its base in one field only.
        auto with = [](TZurEditInput i, auto f) { f(i); return i; };
        const QString addr = QStringLiteral("Adresa elektroměru musí být v rozsahu: 1 až 247!");
        QTest::newRow("tcp ok") << tcp << QString() << int(zefNone);
        QTest::newRow("com ok") << com << QString() << int(zefNone);
        QTest::newRow("blank description") << with(tcp, [](auto &i) { i.Caption = QStringLiteral("   "); })
                                           << QStringLiteral("Zadejte popis!") << int(zefCaption);
        QTest::newRow("address 0") << with(tcp, [](auto &i) { i.UnitID = QStringLiteral("0"); }) << addr << int(zefUnitID);
        QTest::newRow("address 248") << with(tcp, [](auto &i) { i.UnitID = QStringLiteral("248"); }) << addr << int(zefUnitID);
        QTest::newRow("address abc") << with(tcp, [](auto &i) { i.UnitID = QStringLiteral("abc"); }) << addr << int(zefUnitID);
        QTest::newRow("no port type") << with(tcp, [](auto &i) { i.PortType = -1; })
                                      << QStringLiteral("Zadejte typ portu!") << int(zefPortType);
        QTest::newRow("udp without host") << with(tcp, [](auto &i) { i.PortType = 2; i.Host.clear(); })
                                          << QStringLiteral("Zadejte síťovou adresu!") << int(zefHost);
        // The port must lie in 1..65535; both 0 and 65536 give the same message.
        QTest::newRow("port 65536") << with(tcp, [](auto &i) { i.Port = QStringLiteral("65536"); })
                                    << QStringLiteral("Neplatné číslo portu!") << int(zefPort);
        QTest::newRow("port 0") << with(tcp, [](auto &i) { i.Port = QStringLiteral("0"); })
                                << QStringLiteral("Neplatné číslo portu!") << int(zefPort);
        QTest::newRow("com without port") << with(com, [](auto &i) { i.COMPort.clear(); })
                                          << QStringLiteral("Zadejte COM port!") << int(zefCOMPort);
        QTest::newRow("com without baud") << with(com, [](auto &i) { i.Baud = -1; })
                                          << QStringLiteral("Zadejte rychlost COM portu!") << int(zefBaud);
        QTest::newRow("com without parity") << with(com, [](auto &i) { i.Parity = -1; })
                                            << QStringLiteral("Zadejte paritu COM portu!") << int(zefParity);
        // The address is checked before the serial port: with both cleared, the address message
        // and field are reported.
        QTest::newRow("first failing check wins")
            << with(com, [](auto &i) { i.UnitID.clear(); i.COMPort.clear(); }) << addr << int(zefUnitID);
    }
    void zurEditChecks()
    {
        QFETCH(TZurEditInput, in);
        QFETCH(QString, message);
        QFETCH(int, field);
        const TZurEditCheck c = CheckZurEditInput(in);
        QCOMPARE(c.Message, message);
        QCOMPARE(int(c.Field), field);
    }
};


QTEST_GUILESS_MAIN(TTestShell)
#include "tst_shell.moc"
