<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
<context>
    <name>CliArchive</name>
    <message>
        <source>archive [--db URL] meters | gaps | table FID &quot;DATUM&quot; --serial S [--group G] | profile FID &quot;OD&quot; &quot;DO&quot; --serial S | import-card SLOŽKA</source>
        <translation>archive [--db URL] meters | gaps | table FID &quot;DATE&quot; --serial S [--group G] | profile FID &quot;FROM&quot; &quot;TO&quot; --serial S | import-card DIR</translation>
    </message>
    <message>
        <source>použití: %1</source>
        <translation>usage: %1</translation>
    </message>
    <message>
        <source>složka karty nenese výrobní číslo (QCFGF.BIN), její záznamy proto nelze přiřadit elektroměru</source>
        <translation>the card folder carries no serial number (QCFGF.BIN), so its records cannot be given to a meter</translation>
    </message>
    <message>
        <source>volbě příkazu archive chybí hodnota</source>
        <translation>an option of archive lacks its value</translation>
    </message>
    <message>
        <source>archive očekává --unit 1..247</source>
        <translation>archive expects --unit 1..247</translation>
    </message>
    <message>
        <source>archive %1 očekává --serial S</source>
        <translation>archive %1 expects --serial S</translation>
    </message>
    <message>
        <source>archive import-card očekává SLOŽKU</source>
        <translation>archive import-card expects DIR</translation>
    </message>
    <message>
        <source>archive %1 nemá žádné argumenty</source>
        <translation>archive %1 takes no arguments</translation>
    </message>
    <message>
        <source>archiv %1 neexistuje</source>
        <translation>the archive %1 does not exist</translation>
    </message>
</context>
<context>
    <name>CliCard</name>
    <message>
        <source>Chyba načítání dat: </source>
        <translation>Error loading data: </translation>
    </message>
    <message>
        <source>card search očekává FID 1..4, ne &quot;%1&quot;</source>
        <translation>card search expects FID 1..4, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>card search očekává čas ve tvaru &quot;YYYY-MM-DD HH:MM:SS&quot;, ne &quot;%1&quot;</source>
        <translation>card search expects the time as &quot;YYYY-MM-DD HH:MM:SS&quot;, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>card očekává SLOŽKA info nebo SLOŽKA search FID &quot;YYYY-MM-DD HH:MM:SS&quot;</source>
        <translation>card expects DIR info, or DIR search FID &quot;YYYY-MM-DD HH:MM:SS&quot;</translation>
    </message>
</context>
<context>
    <name>CliConnection</name>
    <message>
        <source>%1 vyžaduje hodnotu</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1 očekává HOST:PORT, ne &quot;%2&quot;</source>
        <translation>%1 expects HOST:PORT, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--rtu očekává ZAŘÍZENÍ[:RYCHLOST[:PARITA]], ne &quot;%1&quot;</source>
        <translation>--rtu expects DEVICE[:BAUD[:PARITY]], not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--monitor vyžaduje jméno souboru</source>
        <translation>--monitor needs a file name</translation>
    </message>
    <message>
        <source>--unit očekává 1..247, ne &quot;%1&quot;</source>
        <translation>--unit expects 1..247, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--timeout očekává milisekundy 1..3600000, ne &quot;%1&quot;</source>
        <translation>--timeout expects milliseconds 1..3600000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>je nutná jedna z voleb --tcp, --udp, --rtu</source>
        <translation>one of --tcp, --udp, --rtu is required</translation>
    </message>
    <message>
        <source>smí být zadána jen jedna z voleb --tcp, --udp, --rtu</source>
        <translation>only one of --tcp, --udp, --rtu may be given</translation>
    </message>
    <message>
        <source>port nebyl otevřen</source>
        <translation>port not opened</translation>
    </message>
</context>
<context>
    <name>CliDevices</name>
    <message>
        <source>devices očekává jeden SOUBOR</source>
        <translation>devices expects one FILE</translation>
    </message>
</context>
<context>
    <name>CliFwUpdate</name>
    <message>
        <source>fw-update vyžaduje právě jeden SOUBOR</source>
        <translation>fw-update needs exactly one FILE</translation>
    </message>
    <message>
        <source>Zadaný soubor není určen pro tento elektroměr!</source>
        <translation>The selected file is not intended for this meter!</translation>
    </message>
    <message>
        <source>Verze %1 -&gt; %2</source>
        <translation>Version %1 -&gt; %2</translation>
    </message>
</context>
<context>
    <name>CliFwpInfo</name>
    <message>
        <source>fwp-info vyžaduje právě jeden SOUBOR</source>
        <translation>fwp-info needs exactly one FILE</translation>
    </message>
</context>
<context>
    <name>CliFwpPack</name>
    <message>
        <source>fwp-pack vyžaduje právě jeden VÝSTUPní soubor</source>
        <translation>fwp-pack needs exactly one OUT file</translation>
    </message>
    <message>
        <source>fwp-pack vyžaduje --api HEX</source>
        <translation>fwp-pack needs --api HEX</translation>
    </message>
    <message>
        <source>data se zapisují ve tvaru d.M.yyyy</source>
        <translation>dates are written d.M.yyyy</translation>
    </message>
    <message>
        <source>čísla jsou 32bitová bez znaménka, desítková nebo šestnáctková s 0x</source>
        <translation>numbers are unsigned 32-bit, decimal or 0x hexadecimal</translation>
    </message>
    <message>
        <source>hodnoty CRC-16 jsou nejvýše 0xFFFF</source>
        <translation>CRC-16 values are at most 0xFFFF</translation>
    </message>
</context>
<context>
    <name>CliHexInfo</name>
    <message>
        <source>hex-info vyžaduje právě jeden SOUBOR</source>
        <translation>hex-info needs exactly one FILE</translation>
    </message>
</context>
<context>
    <name>CliMain</name>
    <message>
        <source>hex-info SOUBOR        použitý rozsah a kontrolní součty obrazu Intel HEX</source>
        <translation>hex-info FILE          used range and checksums of an Intel HEX image</translation>
    </message>
    <message>
        <source>fwp-info SOUBOR        obsah balíčku firmwaru</source>
        <translation>fwp-info FILE          contents of a firmware package</translation>
    </message>
    <message>
        <source>fwp-pack VÝSTUP --api HEX [--boot HEX] [volby]  zapíše balíček firmwaru</source>
        <translation>fwp-pack OUT --api HEX [--boot HEX] [options]  write a firmware package</translation>
    </message>
    <message>
        <source>fw-update SOUBOR [--force]  aktualizace firmwaru elektroměru z balíčku</source>
        <translation>fw-update FILE [--force]  update the meter&apos;s firmware from a package</translation>
    </message>
    <message>
        <source>read JMÉNO             jeden záznam elektroměru jako JSON (config_factory, status, energy, ...)</source>
        <translation>read NAME              one meter record as JSON (config_factory, status, energy, ...)</translation>
    </message>
    <message>
        <source>mfile INDEX            jedna položka historie měření</source>
        <translation>mfile INDEX            one entry of the measurement history</translation>
    </message>
    <message>
        <source>record SOUBOR [--seconds N]  zapisuje historii měření jako CSV do uplynutí N s nebo do Ctrl+C</source>
        <translation>record FILE [--seconds N]  log the measurement history as CSV until N s or Ctrl+C</translation>
    </message>
    <message>
        <source>filerec-aggregated FID RECNO  jeden záznam profilu P2..P4</source>
        <translation>filerec-aggregated FID RECNO  one P2..P4 profile record</translation>
    </message>
    <message>
        <source>filerec-mstream RECNO  jeden záznam profilu P1</source>
        <translation>filerec-mstream RECNO  one P1 profile record</translation>
    </message>
    <message>
        <source>search FID &quot;YYYY-MM-DD HH:MM:SS&quot;  vyhledá záznam profilu podle času</source>
        <translation>search FID &quot;YYYY-MM-DD HH:MM:SS&quot;  find a profile record by time</translation>
    </message>
    <message>
        <source>devices SOUBOR         položky seznamu elektroměrů (.zur)</source>
        <translation>devices FILE           the entries of a device list (.zur)</translation>
    </message>
    <message>
        <source>card SLOŽKA info | card SLOŽKA search FID &quot;YYYY-MM-DD HH:MM:SS&quot;  záznamy a vyhledávání v kopii SD karty</source>
        <translation>card DIR info | card DIR search FID &quot;YYYY-MM-DD HH:MM:SS&quot;  records and search of a card copy</translation>
    </message>
    <message>
        <source>profile FID &quot;OD&quot; &quot;DO&quot;  záznamy intervalu profilu tak, jak je načítá stránka Data</source>
        <translation>profile FID &quot;FROM&quot; &quot;TO&quot;  the records of a profile interval as the Data page loads them</translation>
    </message>
    <message>
        <source>table FID &quot;DATUM&quot; [--group G]  tabulka stránky Data pro interval obsahující DATUM, jako CSV</source>
        <translation>table FID &quot;DATE&quot; [--group G]  the Data page&apos;s table of the interval holding DATE, as CSV</translation>
    </message>
    <message>
        <source>report energy|voltage --from &quot;OD&quot; --to &quot;DO&quot; [--serial S ...] [--db URL | --card SLOŽKA | volby připojení] [--nominal V] [--thd-limit P] -o SOUBOR.pdf|SOUBOR.csv  sestava energie nebo kvality napětí</source>
        <translation>report energy|voltage --from &quot;FROM&quot; --to &quot;TO&quot; [--serial S ...] [--db URL | --card DIR | connection options] [--nominal V] [--thd-limit P] -o FILE.pdf|FILE.csv  energy or voltage-quality report</translation>
    </message>
    <message>
        <source>archive [--db URL] meters | gaps | table FID &quot;DATUM&quot; --serial S [--group G] | profile FID &quot;OD&quot; &quot;DO&quot; --serial S | import-card SLOŽKA  databáze historie</source>
        <translation>archive [--db URL] meters | gaps | table FID &quot;DATE&quot; --serial S [--group G] | profile FID &quot;FROM&quot; &quot;TO&quot; --serial S | import-card DIR  the history database</translation>
    </message>
    <message>
        <source>raw FC ADRESA POČET|HODNOTY... [--repeat MS [--times N]] [--yes]  jeden požadavek Modbus (FC 3, 4, 6, 16, 20, 23); zápisy berou PIN z ROVAV_PIN</source>
        <translation>raw FC ADDR COUNT|VALUES... [--repeat MS [--times N]] [--yes]  one Modbus request (FC 3, 4, 6, 16, 20, 23); writes take the PIN from ROVAV_PIN</translation>
    </message>
    <message>
        <source>sniff --rtu ZAŘÍZENÍ --baud B [--parity N|E|O] [--seconds N]  dekóduje provoz jiného mastera na sériové lince</source>
        <translation>sniff --rtu DEVICE --baud B [--parity N|E|O] [--seconds N]  decode another master&apos;s traffic on a serial line</translation>
    </message>
    <message>
        <source>scan --rtu ZAŘÍZENÍ --baud B1,B2 --parity N,E | --tcp|--udp HOST:PORT [--units 1-247] [--timeout-margin MS] [--stop-at-first]  vyhledá elektroměry na lince</source>
        <translation>scan --rtu DEVICE --baud B1,B2 --parity N,E | --tcp|--udp HOST:PORT [--units 1-247] [--timeout-margin MS] [--stop-at-first]  find the meters on a line</translation>
    </message>
    <message>
        <source>použití: rovav-cli [volby připojení] [--monitor SOUBOR] PŘÍKAZ [argumenty]</source>
        <translation>usage: rovav-cli [connection options] [--monitor FILE] VERB [arguments]</translation>
    </message>
    <message>
        <source>příkazy:</source>
        <translation>verbs:</translation>
    </message>
    <message>
        <source>(seznam příkazů vypíše rovav-cli --help)</source>
        <translation>(run rovav-cli --help for the list of verbs)</translation>
    </message>
    <message>
        <source>není zadán příkaz</source>
        <translation>no verb given</translation>
    </message>
</context>
<context>
    <name>CliMonitor</name>
    <message>
        <source>soubor komunikace %1: %2</source>
        <translation>monitor file %1: %2</translation>
    </message>
    <message>
        <source>soubor komunikace %1 nelze zapsat: %2</source>
        <translation>cannot write the monitor file %1: %2</translation>
    </message>
</context>
<context>
    <name>CliProfile</name>
    <message>
        <source>%1 očekává FID &quot;OD&quot; &quot;DO&quot;</source>
        <translation>%1 expects FID &quot;FROM&quot; &quot;TO&quot;</translation>
    </message>
    <message>
        <source>%1 očekává FID 1..4, ne &quot;%2&quot;</source>
        <translation>%1 expects FID 1..4, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 očekává časy ve tvaru &quot;YYYY-MM-DD HH:MM:SS&quot;</source>
        <translation>%1 expects times as &quot;YYYY-MM-DD HH:MM:SS&quot;</translation>
    </message>
</context>
<context>
    <name>CliRaw</name>
    <message>
        <source>ROVAV_PIN není číslo</source>
        <translation>ROVAV_PIN is not a number</translation>
    </message>
    <message>
        <source>Přístup do elektroměru byl zamítnut - nesouhlasí PIN!</source>
        <translation>Access to the meter denied - wrong PIN!</translation>
    </message>
    <message>
        <source>%1 vyžaduje hodnotu</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>--repeat očekává milisekundy 1..3600000, ne &quot;%1&quot;</source>
        <translation>--repeat expects milliseconds 1..3600000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--times očekává počet, ne &quot;%1&quot;</source>
        <translation>--times expects a count, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>FC %1 zapisuje do elektroměru; potvrďte volbou --yes</source>
        <translation>FC %1 writes to the meter; confirm with --yes</translation>
    </message>
</context>
<context>
    <name>CliRead</name>
    <message>
        <source>%1 vyžaduje přesně %2 argument(y)</source>
        <translation>%1 needs exactly %2 argument(s)</translation>
    </message>
    <message>
        <source>neznámý záznam &quot;%1&quot;; možné jsou: %2</source>
        <translation>unknown record &quot;%1&quot;; one of: %2</translation>
    </message>
    <message>
        <source>mfile INDEX očekává 0..65535</source>
        <translation>mfile INDEX expects 0..65535</translation>
    </message>
    <message>
        <source>filerec-aggregated očekává FID a RECNO jako celá čísla</source>
        <translation>filerec-aggregated expects FID and RECNO as whole numbers</translation>
    </message>
    <message>
        <source>filerec-mstream očekává RECNO jako celé číslo</source>
        <translation>filerec-mstream expects RECNO as a whole number</translation>
    </message>
    <message>
        <source>search očekává FID jako celé číslo</source>
        <translation>search expects FID as a whole number</translation>
    </message>
    <message>
        <source>search očekává čas ve tvaru &quot;YYYY-MM-DD HH:MM:SS&quot;, ne &quot;%1&quot;</source>
        <translation>search expects the time as &quot;YYYY-MM-DD HH:MM:SS&quot;, not &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>CliRecord</name>
    <message>
        <source>odpověď od jednotky %1</source>
        <translation>answer from unit %1</translation>
    </message>
    <message>
        <source>--seconds očekává celý počet sekund</source>
        <translation>--seconds expects a whole number of seconds</translation>
    </message>
    <message>
        <source>record očekává SOUBOR [--seconds N]</source>
        <translation>record expects FILE [--seconds N]</translation>
    </message>
    <message>
        <source>konfigurace: %1</source>
        <translation>configuration: %1</translation>
    </message>
    <message>
        <source>port uzavřen</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>port uzavřen: %1</source>
        <translation>port closed: %1</translation>
    </message>
    <message>
        <source>záznam do %1</source>
        <translation>recording to %1</translation>
    </message>
    <message>
        <source>zapsáno záznamů: %1</source>
        <translation>%1 records written</translation>
    </message>
</context>
<context>
    <name>CliReport</name>
    <message>
        <source>report energy|voltage --from &quot;OD&quot; --to &quot;DO&quot; [--serial S ...] [--db URL | --card SLOŽKA | volby připojení] [--nominal V] [--thd-limit P] -o SOUBOR.pdf|SOUBOR.csv</source>
        <translation>report energy|voltage --from &quot;FROM&quot; --to &quot;TO&quot; [--serial S ...] [--db URL | --card DIR | connection options] [--nominal V] [--thd-limit P] -o FILE.pdf|FILE.csv</translation>
    </message>
    <message>
        <source>Elektroměr nelze číst.</source>
        <translation>The meter cannot be read.</translation>
    </message>
    <message>
        <source>elektroměr online</source>
        <translation>meter online</translation>
    </message>
    <message>
        <source>chybějící nebo opakovaná hodnota volby; použití: %1</source>
        <translation>missing or repeated option value; usage: %1</translation>
    </message>
    <message>
        <source>použití: %1</source>
        <translation>usage: %1</translation>
    </message>
    <message>
        <source>zadejte jeden zdroj: --db, --card nebo připojení</source>
        <translation>give one source: --db, --card or a connection</translation>
    </message>
    <message>
        <source>je nutná volba -o SOUBOR.pdf nebo -o SOUBOR.csv</source>
        <translation>-o FILE.pdf or -o FILE.csv is required</translation>
    </message>
    <message>
        <source>--from a --to mají tvar &quot;YYYY-MM-DD[ HH:MM[:SS]]&quot;</source>
        <translation>--from and --to take &quot;YYYY-MM-DD[ HH:MM[:SS]]&quot;</translation>
    </message>
    <message>
        <source>--to musí ležet za --from</source>
        <translation>--to must lie after --from</translation>
    </message>
    <message>
        <source>--nominal a --thd-limit očekávají číslo</source>
        <translation>--nominal and --thd-limit take a number</translation>
    </message>
    <message>
        <source>žádný elektroměr pro sestavu</source>
        <translation>no meter to report on</translation>
    </message>
</context>
<context>
    <name>CliScan</name>
    <message>
        <source>%1 vyžaduje hodnotu</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>--units očekává PRVNÍ-POSLEDNÍ v rozsahu 1..247, ne &quot;%1&quot;</source>
        <translation>--units expects FIRST-LAST within 1..247, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--timeout-margin očekává milisekundy 0..60000, ne &quot;%1&quot;</source>
        <translation>--timeout-margin expects milliseconds 0..60000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>scan: nečekaný argument &quot;%1&quot;</source>
        <translation>scan: unexpected argument &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--baud a --parity platí jen pro --rtu</source>
        <translation>--baud and --parity apply to --rtu only</translation>
    </message>
    <message>
        <source>--baud očekává rychlosti jako 9600,19200,115200, ne &quot;%1&quot;</source>
        <translation>--baud expects rates such as 9600,19200,115200, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--parity očekává N, E, O, ne &quot;%1&quot;</source>
        <translation>--parity expects N, E, O, not &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>CliSniff</name>
    <message>
        <source>nečekané &quot;%1&quot;</source>
        <translation>unexpected &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--baud očekává bity za sekundu, ne &quot;%1&quot;</source>
        <translation>--baud expects bits per second, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--seconds očekává 1..864000, ne &quot;%1&quot;</source>
        <translation>--seconds expects 1..864000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>--answer-timeout očekává milisekundy 1..60000, ne &quot;%1&quot;</source>
        <translation>--answer-timeout expects milliseconds 1..60000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>neznámá volba &quot;%1&quot;</source>
        <translation>unknown option &quot;%1&quot;</translation>
    </message>
    <message>
        <source>sniff vyžaduje --rtu ZAŘÍZENÍ a --baud B</source>
        <translation>sniff needs --rtu DEVICE and --baud B</translation>
    </message>
    <message>
        <source>--parity očekává N, E nebo O, ne &quot;%1&quot;</source>
        <translation>--parity expects N, E or O, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>linka %1 selhala</source>
        <translation>the line %1 failed</translation>
    </message>
</context>
<context>
    <name>CliTable</name>
    <message>
        <source>%1 očekává --group 0..11</source>
        <translation>%1 expects --group 0..11</translation>
    </message>
    <message>
        <source>%1 očekává FID &quot;DATUM&quot; [--group G]</source>
        <translation>%1 expects FID &quot;DATE&quot; [--group G]</translation>
    </message>
    <message>
        <source>%1 očekává FID 1..4, ne &quot;%2&quot;</source>
        <translation>%1 expects FID 1..4, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 očekává DATUM ve tvaru &quot;YYYY-MM-DD [HH:MM]&quot;</source>
        <translation>%1 expects DATE as &quot;YYYY-MM-DD [HH:MM]&quot;</translation>
    </message>
</context>
<context>
    <name>CollectorMain</name>
    <message>
        <source>nelze nastavit obsluhu signálů</source>
        <translation>cannot set up signal handling</translation>
    </message>
</context>
<context>
    <name>CollectorOptions</name>
    <message>
        <source>%1: očekáváno číslo %2..%3, zadáno &quot;%4&quot;</source>
        <translation>%1: expected a number %2..%3, got &quot;%4&quot;</translation>
    </message>
    <message>
        <source>použití: rovav-collector --list ELEKTROMĚRY.zur [--db URL] [--profiles 1,2,3,4] [--live-interval SEKUNDY]
                         [--jobs N] [--metrics [HOST:]PORT] [--mqtt URL [--mqtt-ca SOUBOR]
                         [--mqtt-credentials SOUBOR]] [--once] [-v]
  --list SOUBOR              seznam elektroměrů; každá položka je elektroměr ke sledování (znovu načten při změně)
  --db URL                   sqlite:CESTA nebo postgresql://UŽIVATEL@HOST:PORT/DATABÁZE[?host=/složka/soketu]
                             (výchozí: ~/.local/share/rovav/archive.sqlite;
                             heslo se bere z PGPASSWORD nebo ~/.pgpass)
  --profiles SEZNAM          sledované profily z 1,2,3,4 (výchozí všechny)
  --live-interval SEKUNDY    sekundy mezi okamžitými snímky (výchozí 60, 0: žádné)
  --jobs N                   počet linek čtených souběžně (výchozí 16)
  --metrics [HOST:]PORT      poskytuje GET /metrics pro Prometheus (výchozí host 127.0.0.1)
  --mqtt URL                 publikuje okamžitá data na mqtt://HOST:PORT nebo mqtts://HOST:PORT
  --mqtt-ca SOUBOR           certifikáty CA pro mqtts://
  --mqtt-credentials SOUBOR  řádky &quot;user JMÉNO&quot; a &quot;password HESLO&quot;; jen s právy 0600
  --once                     jeden průchod všemi elektroměry, pak konec (0: vše přečteno, 3: něco selhalo)
  -v                         zaznamenává každý požadavek
</source>
        <translation>usage: rovav-collector --list DEVICES.zur [--db URL] [--profiles 1,2,3,4] [--live-interval SECONDS]
                       [--jobs N] [--metrics [HOST:]PORT] [--mqtt URL [--mqtt-ca FILE]
                       [--mqtt-credentials FILE]] [--once] [-v]
  --list FILE              device list; every entry is a meter to keep (re-read when it changes)
  --db URL                 sqlite:PATH or postgresql://USER@HOST:PORT/DBNAME[?host=/socket/dir]
                           (default: ~/.local/share/rovav/archive.sqlite;
                           the password comes from PGPASSWORD or ~/.pgpass)
  --profiles LIST          profiles to keep, of 1,2,3,4 (default all)
  --live-interval SECONDS  seconds between live snapshots (default 60, 0: none)
  --jobs N                 links read in parallel (default 16)
  --metrics [HOST:]PORT    serve GET /metrics for Prometheus (host default 127.0.0.1)
  --mqtt URL               publish live data to mqtt://HOST:PORT or mqtts://HOST:PORT
  --mqtt-ca FILE           CA certificates for mqtts://
  --mqtt-credentials FILE  &quot;user NAME&quot; and &quot;password SECRET&quot; lines; mode 0600 only
  --once                   one pass over every meter, then exit (0: all read, 3: some failed)
  -v                       log every request
</translation>
    </message>
    <message>
        <source>neznámý argument: %1</source>
        <translation>unknown argument: %1</translation>
    </message>
    <message>
        <source>%1: chybí hodnota</source>
        <translation>%1: value missing</translation>
    </message>
    <message>
        <source>--list: chybí jméno souboru</source>
        <translation>--list: file name missing</translation>
    </message>
    <message>
        <source>--db: chybí URL</source>
        <translation>--db: URL missing</translation>
    </message>
    <message>
        <source>--metrics: před &quot;:&quot; chybí host</source>
        <translation>--metrics: host missing before &quot;:&quot;</translation>
    </message>
    <message>
        <source>--mqtt: očekáváno mqtt://HOST:PORT nebo mqtts://HOST:PORT, zadáno &quot;%1&quot;</source>
        <translation>--mqtt: expected mqtt://HOST:PORT or mqtts://HOST:PORT, got &quot;%1&quot;</translation>
    </message>
    <message>
        <source>volba --list je povinná</source>
        <translation>--list is required</translation>
    </message>
</context>
<context>
    <name>SimOptions</name>
    <message>
        <source>použití: dur207-sim [volby]
  --tcp HOST:PORT          Modbus TCP (port 0: libovolný volný port)
  --udp HOST:PORT          Modbus přes UDP
  --rtu ZAŘÍZENÍ[:RYCHLOST[:PARITA]]  Modbus RTU na sériovém zařízení (parita N, E nebo O);
                           ZAŘÍZENÍ pty: nový pseudoterminál, vypíše se jeho cesta
  --meter-lines B:P,...    s --rtu pty: elektroměr k odpovídá jen při rychlosti B a paritě P
  --unit N                 adresa jednotky 1..247 (výchozí 1)
  --meters N               N elektroměrů: po sobě jdoucí porty TCP/UDP, nebo adresy N.. na jedné lince
  --gateway                s --meters: jeden port TCP/UDP odpovídá adresám UNIT..UNIT+N-1
  --serial-number N        výrobní číslo
  --voltage 230|57         napěťová třída
  --current-ma 5000|1000|25000  jmenovitý proud
  --pin N                  PIN (výchozí 0)
  --access-code N          výrobní přístupový kód (výchozí 20700)
  --seed N                 semínko simulovaných měření
  --start &quot;YYYY-MM-DD HH:MM:SS&quot;  hodiny elektroměru při startu (výchozí: teď)
  --ring N                 záznamy v kruhu měření (výchozí 8)
  --history-days N         historie profilů vytvořená při startu (výchozí 35)
  --capacity P1,P2,P3,P4   kapacity profilů v záznamech (výchozí 2000,2976,400,120)
  --card SLOŽKA            zapíše složku karty aktuálního stavu a skončí
  --faults SEZNAM          vnášené chyby, viz README.md
  -v                       zaznamenává každý požadavek
</source>
        <translation>usage: dur207-sim [options]
  --tcp HOST:PORT          Modbus TCP (port 0: any free port)
  --udp HOST:PORT          Modbus over UDP
  --rtu DEVICE[:BAUD[:PARITY]]  Modbus RTU on a serial device (parity N, E or O);
                           DEVICE pty: a new pseudo-terminal, its path printed
  --meter-lines B:P,...    with --rtu pty: meter k answers only at baud B and parity P
  --unit N                 unit id 1..247 (default 1)
  --meters N               N meters: consecutive TCP/UDP ports, or unit ids N.. on one line
  --gateway                with --meters: one TCP/UDP port answering unit ids UNIT..UNIT+N-1
  --serial-number N        production serial number
  --voltage 230|57         voltage class
  --current-ma 5000|1000|25000  nominal current
  --pin N                  PIN (default 0)
  --access-code N          factory access code (default 20700)
  --seed N                 seed of the simulated measurements
  --start &quot;YYYY-MM-DD HH:MM:SS&quot;  meter clock at start (default: now)
  --ring N                 measurement ring records (default 8)
  --history-days N         profile history generated at start (default 35)
  --capacity P1,P2,P3,P4   profile capacities in records (default 2000,2976,400,120)
  --card DIR               write the card folder of the current state and exit
  --faults LIST            injected faults, see README.md
  -v                       log every request
</translation>
    </message>
</context>
<context>
    <name>TArchive</name>
    <message>
        <source>neplatný čas 0x%1</source>
        <translation>invalid time 0x%1</translation>
    </message>
    <message>
        <source>URL archivu &quot;sqlite:&quot; neuvádí soubor</source>
        <translation>the archive URL &quot;sqlite:&quot; names no file</translation>
    </message>
    <message>
        <source>URL archivu není platné: %1</source>
        <translation>the archive URL is not valid: %1</translation>
    </message>
    <message>
        <source>URL archivu nesmí obsahovat heslo: zadejte je v PGPASSWORD nebo ~/.pgpass</source>
        <translation>the archive URL must not carry a password: give it in PGPASSWORD or ~/.pgpass</translation>
    </message>
    <message>
        <source>URL archivu neuvádí databázi</source>
        <translation>the archive URL names no database</translation>
    </message>
    <message>
        <source>URL archivu musí začínat &quot;sqlite:&quot; nebo &quot;postgresql://&quot;, ne &quot;%1&quot;</source>
        <translation>the archive URL must begin with &quot;sqlite:&quot; or &quot;postgresql://&quot;, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>příkaz archivu nelze připravit</source>
        <translation>cannot prepare an archive statement</translation>
    </message>
    <message>
        <source>příkaz archivu selhal</source>
        <translation>archive statement failed</translation>
    </message>
    <message>
        <source>ovladač SQLite nedává popisovač spojení</source>
        <translation>the SQLite driver gives no connection handle</translation>
    </message>
    <message>
        <source>příkaz archivu nelze připravit: %1</source>
        <translation>cannot prepare an archive statement: %1</translation>
    </message>
    <message>
        <source>databáze archivu není dostupná</source>
        <translation>the archive database is not reachable</translation>
    </message>
    <message>
        <source>potvrzení transakce archivu selhalo</source>
        <translation>archive commit failed</translation>
    </message>
    <message>
        <source>elektroměr musí mít výrobní číslo</source>
        <translation>a meter needs its serial number</translation>
    </message>
    <message>
        <source>elektroměr %1 nelze uložit</source>
        <translation>cannot store meter %1</translation>
    </message>
    <message>
        <source>elektroměr %1 nelze najít</source>
        <translation>cannot find meter %1</translation>
    </message>
    <message>
        <source>elektroměr %1 v archivu chybí</source>
        <translation>meter %1 is missing from the archive</translation>
    </message>
    <message>
        <source>archiv nelze přepnout do režimu WAL</source>
        <translation>cannot switch the archive to WAL mode</translation>
    </message>
    <message>
        <source>schéma archivu nelze zamknout</source>
        <translation>cannot lock the archive schema</translation>
    </message>
    <message>
        <source>verzi schématu archivu nelze přečíst</source>
        <translation>cannot read the archive&apos;s schema version</translation>
    </message>
    <message>
        <source>verze schématu archivu %1 je novější, než tento program zná (%2)</source>
        <translation>the archive&apos;s schema version %1 is newer than this program knows (%2)</translation>
    </message>
    <message>
        <source>převod archivu na verzi %1 selhal</source>
        <translation>archive migration to version %1 failed</translation>
    </message>
    <message>
        <source>verzi schématu nelze zapsat</source>
        <translation>cannot write the schema version</translation>
    </message>
    <message>
        <source>ovladač SQLite pro Qt není nainstalován (libqt6sql6-sqlite)</source>
        <translation>the SQLite driver of Qt is not installed (libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>ovladač PostgreSQL pro Qt není nainstalován (libqt6sql6-psql)</source>
        <translation>the PostgreSQL driver of Qt is not installed (libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>složku archivu %1 nelze vytvořit</source>
        <translation>cannot create the folder of the archive %1</translation>
    </message>
    <message>
        <source>archiv %1 nelze otevřít: %2</source>
        <translation>cannot open the archive %1: %2</translation>
    </message>
    <message>
        <source>záznam P%1 elektroměru %2 (%3) nelze uložit: %4</source>
        <translation>cannot store a P%1 record of meter %2 (%3): %4</translation>
    </message>
    <message>
        <source>profil P%1 nemá agregované záznamy</source>
        <translation>profile P%1 has no aggregated records</translation>
    </message>
    <message>
        <source>%1 až %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>záznam P%1 elektroměru %2 (%3) nelze uložit</source>
        <translation>cannot store a P%1 record of meter %2 (%3)</translation>
    </message>
    <message>
        <source>záznam P1 elektroměru %1 (%2) nelze uložit</source>
        <translation>cannot store a P1 record of meter %1 (%2)</translation>
    </message>
    <message>
        <source>mezera musí mít profil 1..4, ne %1</source>
        <translation>a gap needs a profile 1..4, not %1</translation>
    </message>
    <message>
        <source>mezeru elektroměru %1 nelze uložit</source>
        <translation>cannot store a gap of meter %1</translation>
    </message>
    <message>
        <source>okamžitý snímek musí mít čas pořízení</source>
        <translation>a live snapshot needs the time it was taken</translation>
    </message>
    <message>
        <source>okamžitý snímek elektroměru %1 nelze uložit</source>
        <translation>cannot store a live snapshot of meter %1</translation>
    </message>
    <message>
        <source>mezery elektroměru %1 nelze uzavřít</source>
        <translation>cannot close the gaps of meter %1</translation>
    </message>
    <message>
        <source>profil P%1 neexistuje</source>
        <translation>no profile P%1</translation>
    </message>
    <message>
        <source>nejnovější záznam elektroměru %1 nelze přečíst</source>
        <translation>cannot read the newest record of meter %1</translation>
    </message>
    <message>
        <source>záznamy elektroměru %1 nelze přečíst</source>
        <translation>cannot read the records of meter %1</translation>
    </message>
    <message>
        <source>seznam elektroměrů nelze přečíst</source>
        <translation>cannot list the meters</translation>
    </message>
    <message>
        <source>seznam mezer nelze přečíst</source>
        <translation>cannot list the gaps</translation>
    </message>
    <message>
        <source>uložený záznam má %1 bajtů místo %2</source>
        <translation>a stored record has %1 bytes instead of %2</translation>
    </message>
    <message>
        <source>záznamy P%1 elektroměru %2 nelze přečíst</source>
        <translation>cannot read P%1 records of meter %2</translation>
    </message>
    <message>
        <source>záznamy P1 elektroměru %1 nelze přečíst</source>
        <translation>cannot read P1 records of meter %1</translation>
    </message>
    <message>
        <source>okamžitý snímek elektroměru %1 nelze přečíst</source>
        <translation>cannot read the live snapshot of meter %1</translation>
    </message>
    <message>
        <source>uložený okamžitý snímek elektroměru %1 je poškozen</source>
        <translation>the stored live snapshot of meter %1 is damaged</translation>
    </message>
    <message>
        <source>pokus o čtení musí mít čas provedení</source>
        <translation>a read attempt needs the time it was made</translation>
    </message>
    <message>
        <source>stav čtení elektroměru %1 nelze uložit</source>
        <translation>cannot store the read state of meter %1</translation>
    </message>
    <message>
        <source>stav čtení elektroměru %1 nelze přečíst</source>
        <translation>cannot read the read state of meter %1</translation>
    </message>
    <message>
        <source>přehled elektroměrů nelze přečíst</source>
        <translation>cannot read the overview of the meters</translation>
    </message>
</context>
</TS>
