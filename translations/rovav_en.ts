<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
<context>
    <name>CalibrText</name>
    <message>
        <source>Neplatná konstanta elektroměru</source>
        <translation>Invalid meter constant</translation>
    </message>
    <message>
        <source>0) Nastavit výchozí hodnoty</source>
        <translation>0) Set default values</translation>
    </message>
    <message>
        <source>1) Kalibrovat offset [V, A]</source>
        <translation>1) Calibrate offset [V, A]</translation>
    </message>
    <message>
        <source>2) Kalibrovat offset [W]</source>
        <translation>2) Calibrate offset [W]</translation>
    </message>
    <message>
        <source>3) Kalibrovat zesílení [V]</source>
        <translation>3) Calibrate gain [V]</translation>
    </message>
    <message>
        <source>4) Kalibrovat zesílení [A]</source>
        <translation>4) Calibrate gain [A]</translation>
    </message>
    <message>
        <source>5) Kalibrovat [WH], PF=1,0</source>
        <translation>5) Calibrate [WH], PF=1,0</translation>
    </message>
    <message>
        <source>6) Korigovat fázi, PF=0,5</source>
        <translation>6) Correct phase angle, PF=0,5</translation>
    </message>
    <message>
        <source>7) Potvrdit platnost kalibrace</source>
        <translation>7) Confirm calibration as valid</translation>
    </message>
    <message>
        <source>--- Fáze 1</source>
        <translation>--- Phase 1</translation>
    </message>
    <message>
        <source>--- Fáze 2</source>
        <translation>--- Phase 2</translation>
    </message>
    <message>
        <source>--- Fáze 3</source>
        <translation>--- Phase 3</translation>
    </message>
    <message>
        <source>neplatné parametry</source>
        <translation>invalid parameters</translation>
    </message>
    <message>
        <source>nesplěné podmínky</source>
        <translation>conditions not met</translation>
    </message>
    <message>
        <source>interní chyba elektroměru</source>
        <translation>internal meter error</translation>
    </message>
    <message>
        <source>neznámá chyba: %1</source>
        <translation>unknown error: %1</translation>
    </message>
    <message>
        <source>Neplatné Uref</source>
        <translation>Invalid Uref</translation>
    </message>
    <message>
        <source>Neplatné Iref</source>
        <translation>Invalid Iref</translation>
    </message>
    <message>
        <source>Nesplněné výchozí podmínky: %1</source>
        <translation>Initial conditions not met: %1</translation>
    </message>
    <message>
        <source>U1=U2=U3=Ref. hodnota</source>
        <translation>U1=U2=U3=Ref. value</translation>
    </message>
    <message>
        <source>U%1=Ref. hodnota</source>
        <translation>U%1=Ref. value</translation>
    </message>
    <message>
        <source>I%1=Ref. hodnota</source>
        <translation>I%1=Ref. value</translation>
    </message>
    <message>
        <source>Krok: %1 proběhl úspěšně!</source>
        <translation>Step: %1 completed successfully!</translation>
    </message>
    <message>
        <source>Chyba kalibrace: %1</source>
        <translation>Calibration error: %1</translation>
    </message>
    <message>
        <source>Zadejte platný přístupový kód!</source>
        <translation>Enter a valid access code!</translation>
    </message>
    <message>
        <source>Elektroměr není připojen!</source>
        <translation>The meter is not connected!</translation>
    </message>
    <message>
        <source>Ověření přístupu...</source>
        <translation>Verifying access...</translation>
    </message>
    <message>
        <source>Přístup povolen!</source>
        <translation>Access granted!</translation>
    </message>
    <message>
        <source>Upřesněte zadání!</source>
        <translation>Complete the entry!</translation>
    </message>
    <message>
        <source>Neplatné sériové číslo!</source>
        <translation>Invalid serial number!</translation>
    </message>
    <message>
        <source>Probíhá tovární nastavení...</source>
        <translation>Writing factory settings...</translation>
    </message>
    <message>
        <source>Tovární nastavení bylo provedeno!</source>
        <translation>Factory settings have been written!</translation>
    </message>
    <message>
        <source>Elektroměr nepřipojen!</source>
        <translation>Meter not connected!</translation>
    </message>
    <message>
        <source>OK!</source>
        <translation>OK!</translation>
    </message>
</context>
<context>
    <name>ChartExport</name>
    <message>
        <source>Soubor Bitmap (bmp) (*.bmp)</source>
        <translation>Bitmap file (bmp) (*.bmp)</translation>
    </message>
    <message>
        <source>Soubor Metafile (emf) (*.emf)</source>
        <translation>Metafile (emf) (*.emf)</translation>
    </message>
    <message>
        <source>Soubor JPEG (jpg) (*.jpg)</source>
        <translation>JPEG file (jpg) (*.jpg)</translation>
    </message>
    <message>
        <source>Soubor &quot;%1&quot; nelze uložit!</source>
        <translation>File &quot;%1&quot; cannot be saved!</translation>
    </message>
    <message>
        <source>Exportovat graf do souboru</source>
        <translation>Export chart to file</translation>
    </message>
    <message>
        <source>Soubor &quot;%1&quot; již existuje. Chcete ho přepsat?</source>
        <translation>File &quot;%1&quot; already exists. Do you want to overwrite it?</translation>
    </message>
</context>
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
    <name>DFTData</name>
    <message>
        <source>Napětí</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Proud</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Fáze 1</source>
        <translation>Phase 1</translation>
    </message>
    <message>
        <source>Fáze 2</source>
        <translation>Phase 2</translation>
    </message>
    <message>
        <source>Fáze 3</source>
        <translation>Phase 3</translation>
    </message>
    <message>
        <source>Liché</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Sudé</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Liché+Sudé</source>
        <translation>Odd+Even</translation>
    </message>
    <message>
        <source>%1, %2, %3 harmonické (%4)</source>
        <translation>%1, %2, %3 harmonics (%4)</translation>
    </message>
    <message>
        <source>(příliš malé napětí)</source>
        <translation>(voltage too low)</translation>
    </message>
    <message>
        <source>(příliš malý proud)</source>
        <translation>(current too low)</translation>
    </message>
</context>
<context>
    <name>DUR207DateTime</name>
    <message>
        <source>leden</source>
        <translation>January</translation>
    </message>
    <message>
        <source>únor</source>
        <translation>February</translation>
    </message>
    <message>
        <source>březen</source>
        <translation>March</translation>
    </message>
    <message>
        <source>duben</source>
        <translation>April</translation>
    </message>
    <message>
        <source>květen</source>
        <translation>May</translation>
    </message>
    <message>
        <source>červen</source>
        <translation>June</translation>
    </message>
    <message>
        <source>červenec</source>
        <translation>July</translation>
    </message>
    <message>
        <source>srpen</source>
        <translation>August</translation>
    </message>
    <message>
        <source>září</source>
        <translation>September</translation>
    </message>
    <message>
        <source>říjen</source>
        <translation>October</translation>
    </message>
    <message>
        <source>listopad</source>
        <translation>November</translation>
    </message>
    <message>
        <source>prosinec</source>
        <translation>December</translation>
    </message>
    <message>
        <source>led</source>
        <translation>Jan</translation>
    </message>
    <message>
        <source>úno</source>
        <translation>Feb</translation>
    </message>
    <message>
        <source>bře</source>
        <translation>Mar</translation>
    </message>
    <message>
        <source>dub</source>
        <translation>Apr</translation>
    </message>
    <message>
        <source>kvě</source>
        <translation>May</translation>
    </message>
    <message>
        <source>čvn</source>
        <translation>Jun</translation>
    </message>
    <message>
        <source>čvc</source>
        <translation>Jul</translation>
    </message>
    <message>
        <source>srp</source>
        <translation>Aug</translation>
    </message>
    <message>
        <source>zář</source>
        <translation>Sep</translation>
    </message>
    <message>
        <source>říj</source>
        <translation>Oct</translation>
    </message>
    <message>
        <source>lis</source>
        <translation>Nov</translation>
    </message>
    <message>
        <source>pro</source>
        <translation>Dec</translation>
    </message>
    <message>
        <source>neděle</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>pondělí</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>úterý</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>středa</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>čtvrtek</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>pátek</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>sobota</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>ne</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>po</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>út</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>st</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>čt</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>pá</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>so</source>
        <translation>Sat</translation>
    </message>
</context>
<context>
    <name>DUR207Texts</name>
    <message>
        <source>Chybí kalibrace</source>
        <translation>Calibration missing</translation>
    </message>
    <message>
        <source>Chybí BOOTLOADER</source>
        <translation>BOOTLOADER missing</translation>
    </message>
    <message>
        <source>Chyba DATAFLASH</source>
        <translation>DATAFLASH error</translation>
    </message>
    <message>
        <source>Chyba úložiště - chybné datum souboru</source>
        <translation>Storage error - wrong file date</translation>
    </message>
    <message>
        <source>Chyba úložiště - není místo</source>
        <translation>Storage error - no space left</translation>
    </message>
    <message>
        <source>Chyba úložiště - nepřipraveno</source>
        <translation>Storage error - not ready</translation>
    </message>
    <message>
        <source>Chyba úložiště - vysunuto</source>
        <translation>Storage error - ejected</translation>
    </message>
    <message>
        <source>Chyba RTC - chybné datum</source>
        <translation>RTC error - wrong date</translation>
    </message>
    <message>
        <source>Chyba RTC - vybitá baterie</source>
        <translation>RTC error - battery low</translation>
    </message>
    <message>
        <source>Chyba RTC - neběží čas</source>
        <translation>RTC error - clock stopped</translation>
    </message>
    <message>
        <source>Chyba RTC - nepřipojeno</source>
        <translation>RTC error - not connected</translation>
    </message>
    <message>
        <source>Chyba FRAM - nepřipojeno</source>
        <translation>FRAM error - not connected</translation>
    </message>
    <message>
        <source>Chyba měření - nepřipojeno</source>
        <translation>Measurement error - not connected</translation>
    </message>
    <message>
        <source>Chybné pořadí fází</source>
        <translation>Wrong phase sequence</translation>
    </message>
    <message>
        <source>Překročen limit THD</source>
        <translation>THD limit exceeded</translation>
    </message>
    <message>
        <source>Přetížení - fáze 1</source>
        <translation>Overload - phase 1</translation>
    </message>
    <message>
        <source>Přetížení - fáze 2</source>
        <translation>Overload - phase 2</translation>
    </message>
    <message>
        <source>Přetížení - fáze 3</source>
        <translation>Overload - phase 3</translation>
    </message>
    <message>
        <source>Přepětí - fáze 1</source>
        <translation>Overvoltage - phase 1</translation>
    </message>
    <message>
        <source>Přepětí - fáze 2</source>
        <translation>Overvoltage - phase 2</translation>
    </message>
    <message>
        <source>Přepětí - fáze 3</source>
        <translation>Overvoltage - phase 3</translation>
    </message>
    <message>
        <source>Podpětí - fáze 1</source>
        <translation>Undervoltage - phase 1</translation>
    </message>
    <message>
        <source>Podpětí - fáze 2</source>
        <translation>Undervoltage - phase 2</translation>
    </message>
    <message>
        <source>Podpětí - fáze 3</source>
        <translation>Undervoltage - phase 3</translation>
    </message>
    <message>
        <source>Výpadek - fáze 1</source>
        <translation>Outage - phase 1</translation>
    </message>
    <message>
        <source>Výpadek - fáze 2</source>
        <translation>Outage - phase 2</translation>
    </message>
    <message>
        <source>Výpadek - fáze 3</source>
        <translation>Outage - phase 3</translation>
    </message>
    <message>
        <source>Činná dodávka</source>
        <translation>Active export</translation>
    </message>
    <message>
        <source>Jalová dodávka</source>
        <translation>Reactive export</translation>
    </message>
    <message>
        <source>Podprahový činný výkon</source>
        <translation>Active power below threshold</translation>
    </message>
    <message>
        <source>Podprahový jalový výkon</source>
        <translation>Reactive power below threshold</translation>
    </message>
    <message>
        <source>Podprahový zdánlivý výkon</source>
        <translation>Apparent power below threshold</translation>
    </message>
    <message>
        <source>Podprahový proud - fáze 1</source>
        <translation>Current below threshold - phase 1</translation>
    </message>
    <message>
        <source>Podprahový proud - fáze 2</source>
        <translation>Current below threshold - phase 2</translation>
    </message>
    <message>
        <source>Podprahový proud - fáze 3</source>
        <translation>Current below threshold - phase 3</translation>
    </message>
    <message>
        <source>P1 - Detailní profil bez agregace</source>
        <translation>P1 - Detailed profile without aggregation</translation>
    </message>
    <message>
        <source>P2 - Denní profil, agregace po 1/4h</source>
        <translation>P2 - Daily profile, 1/4h aggregation</translation>
    </message>
    <message>
        <source>P3 - Měsíční profil, agregace po dnech</source>
        <translation>P3 - Monthly profile, daily aggregation</translation>
    </message>
    <message>
        <source>P4 - Roční profil, agregace po měsících</source>
        <translation>P4 - Yearly profile, monthly aggregation</translation>
    </message>
    <message>
        <source>P1 (bez agregace)</source>
        <translation>P1 (no aggregation)</translation>
    </message>
    <message>
        <source>P2 (1/4h agregace)</source>
        <translation>P2 (1/4h aggregation)</translation>
    </message>
    <message>
        <source>P3 (denní agregace)</source>
        <translation>P3 (daily aggregation)</translation>
    </message>
    <message>
        <source>P4 (měsíční agregace)</source>
        <translation>P4 (monthly aggregation)</translation>
    </message>
    <message>
        <source>Poruchy elektroměru</source>
        <translation>Meter faults</translation>
    </message>
    <message>
        <source>Proud - Varovné upozornění</source>
        <translation>Current - Warnings</translation>
    </message>
    <message>
        <source>Napětí - Varovné upozornění</source>
        <translation>Voltage - Warnings</translation>
    </message>
    <message>
        <source>Stavové příznaky</source>
        <translation>Status flags</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>NEPŘIPRAVENO</source>
        <translation>NOT READY</translation>
    </message>
    <message>
        <source>VYSUNUTO</source>
        <translation>EJECTED</translation>
    </message>
    <message>
        <source>Výpadek</source>
        <translation>Outage</translation>
    </message>
    <message>
        <source>Podpětí</source>
        <translation>Undervoltage</translation>
    </message>
    <message>
        <source>Přepětí</source>
        <translation>Overvoltage</translation>
    </message>
    <message>
        <source>Přetížení</source>
        <translation>Overload</translation>
    </message>
    <message>
        <source>Pořadí-I123</source>
        <translation>Sequence-I123</translation>
    </message>
    <message>
        <source>Pořadí-U123</source>
        <translation>Sequence-U123</translation>
    </message>
</context>
<context>
    <name>FormArchiveMode</name>
    <message>
        <source>Režim archiv</source>
        <translation>Archive mode</translation>
    </message>
    <message>
        <source>Archiv (sqlite:SOUBOR nebo postgresql://UŽIVATEL@POČÍTAČ:PORT/DATABÁZE):</source>
        <translation>Archive (sqlite:FILE or postgresql://USER@HOST:PORT/DATABASE):</translation>
    </message>
    <message>
        <source>Výchozí</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Načíst elektroměry</source>
        <translation>Load meters</translation>
    </message>
    <message>
        <source>Archiv neobsahuje elektroměr %1.</source>
        <translation>The archive does not contain meter %1.</translation>
    </message>
    <message>
        <source>Vyberte elektroměr.</source>
        <translation>Select a meter.</translation>
    </message>
    <message>
        <source>Výrobní číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Výrobek</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Popis</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Nejnovější záznam</source>
        <translation>Latest record</translation>
    </message>
</context>
<context>
    <name>InputChecks</name>
    <message>
        <source>Zadejte popis!</source>
        <translation>Enter a description!</translation>
    </message>
    <message>
        <source>Adresa elektroměru musí být v rozsahu: 1 až 247!</source>
        <translation>The meter address must be in the range 1 to 247!</translation>
    </message>
    <message>
        <source>Zadejte typ portu!</source>
        <translation>Enter the port type!</translation>
    </message>
    <message>
        <source>Zadejte síťovou adresu!</source>
        <translation>Enter the network address!</translation>
    </message>
    <message>
        <source>Neplatné číslo portu!</source>
        <translation>Invalid port number!</translation>
    </message>
    <message>
        <source>Zadejte COM port!</source>
        <translation>Enter the COM port!</translation>
    </message>
    <message>
        <source>Zadejte rychlost COM portu!</source>
        <translation>Enter the COM port baud rate!</translation>
    </message>
    <message>
        <source>Zadejte paritu COM portu!</source>
        <translation>Enter the COM port parity!</translation>
    </message>
</context>
<context>
    <name>MeasurementLog</name>
    <message>
        <source>Chyba zápisu do souboru &quot;%1&quot;: %2</source>
        <translation>Error writing file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Nelze vytvořit soubor &quot;%1&quot;: %2</source>
        <translation>Cannot create file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>PSGroup</name>
    <message>
        <source>Napětí [V]</source>
        <translation>Voltage [V]</translation>
    </message>
    <message>
        <source>Proud [A]</source>
        <translation>Current [A]</translation>
    </message>
    <message>
        <source>Výkon P [kW]</source>
        <translation>Power P [kW]</translation>
    </message>
    <message>
        <source>Výkon Q [kVAr]</source>
        <translation>Power Q [kVAr]</translation>
    </message>
    <message>
        <source>Výkon S [kVA]</source>
        <translation>Power S [kVA]</translation>
    </message>
    <message>
        <source>+kWh, +/-kVArh</source>
        <translation>+kWh, +/-kVArh</translation>
    </message>
    <message>
        <source>-kWh, +/-kVArh</source>
        <translation>-kWh, +/-kVArh</translation>
    </message>
    <message>
        <source>1/4h [+/-kW]</source>
        <translation>1/4h [+/-kW]</translation>
    </message>
    <message>
        <source>Účiník</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>THD/U [%]</source>
        <translation>THD/U [%]</translation>
    </message>
    <message>
        <source>THD /I [%]</source>
        <translation>THD /I [%]</translation>
    </message>
    <message>
        <source>Teplota [°C]</source>
        <translation>Temperature [°C]</translation>
    </message>
</context>
<context>
    <name>PSSeries</name>
    <message>
        <source>Strop měření</source>
        <translation>Measuring ceiling</translation>
    </message>
    <message>
        <source>Události</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Maxima</source>
        <translation>Maxima</translation>
    </message>
    <message>
        <source>Průměry</source>
        <translation>Averages</translation>
    </message>
    <message>
        <source>Minima</source>
        <translation>Minima</translation>
    </message>
    <message>
        <source>Špičky [A]</source>
        <translation>Peaks [A]</translation>
    </message>
    <message>
        <source>Zatížení [A]</source>
        <translation>Load [A]</translation>
    </message>
    <message>
        <source>Průměry [A]</source>
        <translation>Averages [A]</translation>
    </message>
    <message>
        <source>Účiník+</source>
        <translation>Power factor+</translation>
    </message>
    <message>
        <source>Účiník-</source>
        <translation>Power factor-</translation>
    </message>
    <message>
        <source>Výpadek</source>
        <translation>Outage</translation>
    </message>
    <message>
        <source>Podpětí</source>
        <translation>Undervoltage</translation>
    </message>
    <message>
        <source>Přepětí</source>
        <translation>Overvoltage</translation>
    </message>
    <message>
        <source>Přetížení</source>
        <translation>Overload</translation>
    </message>
    <message>
        <source>(v tomto intervalu nejsou data)</source>
        <translation>(no data in this interval)</translation>
    </message>
</context>
<context>
    <name>ProfileTables</name>
    <message>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>Špičky</source>
        <translation>Peaks</translation>
    </message>
    <message>
        <source>Zatížení</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Přetíž.</source>
        <translation>Overl.</translation>
    </message>
    <message>
        <source>počet</source>
        <translation>count</translation>
    </message>
    <message>
        <source>Účiník</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>Výpadky</source>
        <translation>Outages</translation>
    </message>
    <message>
        <source>Podpětí</source>
        <translation>Undervoltage</translation>
    </message>
    <message>
        <source>Přepětí</source>
        <translation>Overvoltage</translation>
    </message>
    <message>
        <source>Označení</source>
        <translation>Designation</translation>
    </message>
    <message>
        <source>Hodnota</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Profily (soubory):</source>
        <translation>Profiles (files):</translation>
    </message>
    <message>
        <source>Velikost souboru</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>Počet záznamů (N)</source>
        <translation>Number of records (N)</translation>
    </message>
    <message>
        <source>Index posledního</source>
        <translation>Index of last</translation>
    </message>
    <message>
        <source>První záznam</source>
        <translation>First record</translation>
    </message>
    <message>
        <source>Poslední záznam</source>
        <translation>Last record</translation>
    </message>
    <message>
        <source>Záznam [0]</source>
        <translation>Record [0]</translation>
    </message>
    <message>
        <source>Záznam [N-1]</source>
        <translation>Record [N-1]</translation>
    </message>
    <message>
        <source>Délka záznamu</source>
        <translation>Record length</translation>
    </message>
    <message>
        <source>Verze dat</source>
        <translation>Data version</translation>
    </message>
    <message>
        <source>Status/FS</source>
        <translation>Status/FS</translation>
    </message>
    <message>
        <source>Status/SR</source>
        <translation>Status/SR</translation>
    </message>
    <message>
        <source>Indexový soubor</source>
        <translation>Index file</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>P+</source>
        <translation>P+</translation>
    </message>
    <message>
        <source>kW</source>
        <translation>kW</translation>
    </message>
    <message>
        <source>kWh</source>
        <translation>kWh</translation>
    </message>
    <message>
        <source>Q+</source>
        <translation>Q+</translation>
    </message>
    <message>
        <source>kVArh</source>
        <translation>kVArh</translation>
    </message>
    <message>
        <source>Q-</source>
        <translation>Q-</translation>
    </message>
    <message>
        <source>P-</source>
        <translation>P-</translation>
    </message>
    <message>
        <source>Q+(Q2)</source>
        <translation>Q+(Q2)</translation>
    </message>
    <message>
        <source>Q-(Q3)</source>
        <translation>Q-(Q3)</translation>
    </message>
    <message>
        <source>Uavg</source>
        <translation>Uavg</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Umax</source>
        <translation>Umax</translation>
    </message>
    <message>
        <source>Umin</source>
        <translation>Umin</translation>
    </message>
    <message>
        <source>THD/U</source>
        <translation>THD/U</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>THD/I</source>
        <translation>THD/I</translation>
    </message>
</context>
<context>
    <name>RTCLogic</name>
    <message>
        <source>&lt;neplatné hodnoty&gt;</source>
        <translation>&lt;invalid values&gt;</translation>
    </message>
</context>
<context>
    <name>ReportCalc</name>
    <message>
        <source>chybí stav čítačů na začátku</source>
        <translation>counter readings missing at the start</translation>
    </message>
    <message>
        <source>žádný záznam</source>
        <translation>no record</translation>
    </message>
    <message>
        <source>chybí stav čítačů na konci</source>
        <translation>counter readings missing at the end</translation>
    </message>
    <message>
        <source>jediný záznam, spotřebu nelze určit</source>
        <translation>single record, consumption cannot be determined</translation>
    </message>
    <message>
        <source>čítač energie klesl (vynulování) %1</source>
        <translation>energy counter dropped (reset) %1</translation>
    </message>
    <message>
        <source>nelze posoudit: není známo jmenovité napětí</source>
        <translation>cannot be assessed: nominal voltage unknown</translation>
    </message>
    <message>
        <source>nelze posoudit: v období nejsou data</source>
        <translation>cannot be assessed: no data in the period</translation>
    </message>
    <message>
        <source>v mezích</source>
        <translation>within limits</translation>
    </message>
    <message>
        <source>mimo meze</source>
        <translation>out of limits</translation>
    </message>
</context>
<context>
    <name>ReportDocument</name>
    <message>
        <source>chybí</source>
        <translation>missing</translation>
    </message>
    <message>
        <source>Chybí záznamy %1 – %2 (%3 čtvrthodin)</source>
        <translation>Records missing %1 – %2 (%3 quarter-hours)</translation>
    </message>
    <message>
        <source>Mezera v archivu mezi záznamy %1 a %2</source>
        <translation>Gap in the archive between records %1 and %2</translation>
    </message>
    <message>
        <source>Elektroměr %1</source>
        <translation>Meter %1</translation>
    </message>
    <message>
        <source>Zdroj dat: %1</source>
        <translation>Data source: %1</translation>
    </message>
    <message>
        <source>Výrobek: %1</source>
        <translation>Product: %1</translation>
    </message>
    <message>
        <source>Výrobní číslo: %1</source>
        <translation>Serial number: %1</translation>
    </message>
    <message>
        <source>Firmware: %1</source>
        <translation>Firmware: %1</translation>
    </message>
    <message>
        <source>Popis: %1</source>
        <translation>Description: %1</translation>
    </message>
    <message>
        <source>Nejvyšší čtvrthodinový výkon P+: %1</source>
        <translation>Highest quarter-hour power P+: %1</translation>
    </message>
    <message>
        <source>Účiník období: %1</source>
        <translation>Power factor of the period: %1</translation>
    </message>
    <message>
        <source>Čtvrthodinové záznamy: %1 z %2</source>
        <translation>Quarter-hour records: %1 of %2</translation>
    </message>
    <message>
        <source>Energie po dnech</source>
        <translation>Energy by day</translation>
    </message>
    <message>
        <source>Energie po měsících</source>
        <translation>Energy by month</translation>
    </message>
    <message>
        <source>Den</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Měsíc</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Záznamy</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Poznámka</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Celkem</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Jmenovité napětí: %1 V</source>
        <translation>Nominal voltage: %1 V</translation>
    </message>
    <message>
        <source>Pásmo ±10 %: %1 – %2 V</source>
        <translation>Band ±10 %: %1 – %2 V</translation>
    </message>
    <message>
        <source>Čtvrthodinové průměry v pásmu: %1 % (%2 z %3 přítomných, %4 čtvrthodin chybí)</source>
        <translation>Quarter-hour averages within the band: %1 % (%2 of %3 present, %4 quarter-hours missing)</translation>
    </message>
    <message>
        <source>Průměry pod 85 % jmenovitého napětí: %1</source>
        <translation>Averages below 85 % of nominal voltage: %1</translation>
    </message>
    <message>
        <source>Nejnižší napětí (min.Urms): %1</source>
        <translation>Lowest voltage (min.Urms): %1</translation>
    </message>
    <message>
        <source>Nejvyšší napětí (max.Urms): %1</source>
        <translation>Highest voltage (max.Urms): %1</translation>
    </message>
    <message>
        <source>Podpětí: %1</source>
        <translation>Sags: %1</translation>
    </message>
    <message>
        <source>Výpadky: %1</source>
        <translation>Outages: %1</translation>
    </message>
    <message>
        <source>Přepětí: %1</source>
        <translation>Swells: %1</translation>
    </message>
    <message>
        <source>Překročení THD/U: %1</source>
        <translation>THD/U exceedances: %1</translation>
    </message>
    <message>
        <source>Limit THD/U: %1</source>
        <translation>THD/U limit: %1</translation>
    </message>
    <message>
        <source>nenastaven</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>Nejvyšší THD/U (avg.THDU): %1</source>
        <translation>Highest THD/U (avg.THDU): %1</translation>
    </message>
    <message>
        <source>THD/U v limitu: %1</source>
        <translation>THD/U within limit: %1</translation>
    </message>
    <message>
        <source>%1 % čtvrthodin</source>
        <translation>%1 % of quarter-hours</translation>
    </message>
    <message>
        <source>Výsledek: %1</source>
        <translation>Result: %1</translation>
    </message>
    <message>
        <source>Napětí po dnech</source>
        <translation>Voltage by day</translation>
    </message>
    <message>
        <source>Napětí po měsících</source>
        <translation>Voltage by month</translation>
    </message>
    <message>
        <source>V pásmu [%]</source>
        <translation>In band [%]</translation>
    </message>
    <message>
        <source>Podpětí</source>
        <translation>Sags</translation>
    </message>
    <message>
        <source>Výpadky</source>
        <translation>Outages</translation>
    </message>
    <message>
        <source>Přepětí</source>
        <translation>Swells</translation>
    </message>
    <message>
        <source>Napětí fází (P1): v profilu P1 za období nejsou</source>
        <translation>Phase voltages (P1): none in profile P1 for the period</translation>
    </message>
    <message>
        <source>Napětí fází z profilu P1 (jednotlivá měření, průměry čtvrthodin)</source>
        <translation>Phase voltages from profile P1 (single measurements, quarter-hour averages)</translation>
    </message>
    <message>
        <source>Fáze</source>
        <translation>Phase</translation>
    </message>
    <message>
        <source>Měření</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Čtvrthodiny</source>
        <translation>Quarter-hours</translation>
    </message>
    <message>
        <source>Čas Umin</source>
        <translation>Time of Umin</translation>
    </message>
    <message>
        <source>Čas Umax</source>
        <translation>Time of Umax</translation>
    </message>
    <message>
        <source>Výsledek</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>nelze posoudit</source>
        <translation>cannot be assessed</translation>
    </message>
    <message>
        <source>Sestava energie</source>
        <translation>Energy report</translation>
    </message>
    <message>
        <source>Sestava kvality napětí</source>
        <translation>Voltage quality report</translation>
    </message>
    <message>
        <source>Vytvořeno %1 programem ROVAV %2</source>
        <translation>Created %1 by ROVAV %2</translation>
    </message>
    <message>
        <source>Energie období je rozdíl stavů čítačů na jeho hranicích (záznam P2 nese stav čítačů na konci své čtvrthodiny). Chybí-li stav na hranici, použije se nejbližší záznam uvnitř a řádek je označen; chybějící data se nedopočítávají.</source>
        <translation>The energy of a period is the difference of the counter readings at its boundaries (a P2 record carries the counter readings at the end of its quarter-hour). If a reading at a boundary is missing, the nearest record inside is used and the row is marked; missing data are not filled in.</translation>
    </message>
    <message>
        <source>Posuzují se čtvrthodinové průměry napětí tohoto elektroměru (P2 avg.Urms), ne desetiminutové průměry, pro které stanoví meze ±10 % norma EN 50160.</source>
        <translation>The assessment uses the quarter-hour voltage averages of this meter (P2 avg.Urms), not the ten-minute averages for which the EN 50160 standard sets the ±10 % limits.</translation>
    </message>
    <message>
        <source>Výsledek „v mezích“: alespoň 95 % přítomných průměrů v pásmu ±10 %, žádný pod 85 % jmenovitého napětí a alespoň 95 % hodnot THD/U v limitu.</source>
        <translation>Result “within limits”: at least 95 % of the present averages within the ±10 % band, none below 85 % of nominal voltage and at least 95 % of THD/U values within the limit.</translation>
    </message>
    <message>
        <source>Napětí fází L1–L3 pochází z profilu P1 (jednotlivá měření UrmsA–C), kde je elektroměr za období zaznamenal: měření se zprůměrují po čtvrthodinách a posoudí stejným pravidlem (bez THD/U); celkový výsledek vychází z profilu P2.</source>
        <translation>Phase voltages L1–L3 come from profile P1 (single measurements UrmsA–C) where the meter recorded them in the period: the measurements are averaged per quarter-hour and assessed by the same rule (without THD/U); the overall result comes from profile P2.</translation>
    </message>
    <message>
        <source>Přehled elektroměrů</source>
        <translation>Meter overview</translation>
    </message>
    <message>
        <source>Výrobní číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Popis</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Špička P+ [kW]</source>
        <translation>Peak P+ [kW]</translation>
    </message>
    <message>
        <source>Čas špičky</source>
        <translation>Time of peak</translation>
    </message>
    <message>
        <source>Účiník</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>Chybí čtvrthodin</source>
        <translation>Quarter-hours missing</translation>
    </message>
    <message>
        <source>Období</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Chybějící data</source>
        <translation>Missing data</translation>
    </message>
    <message>
        <source>žádná</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zapsat: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
</context>
<context>
    <name>ReportPdf</name>
    <message>
        <source>Období: %1</source>
        <translation>Period: %1</translation>
    </message>
    <message>
        <source>Chybějící data</source>
        <translation>Missing data</translation>
    </message>
    <message>
        <source>žádná</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Strana %1 z %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Činná energie odběr (P+) po dnech</source>
        <translation>Active energy import (P+) by day</translation>
    </message>
    <message>
        <source>Činná energie odběr (P+) po měsících</source>
        <translation>Active energy import (P+) by month</translation>
    </message>
    <message>
        <source>Průběh zatížení (střední výkon P2) se špičkou P+</source>
        <translation>Load curve (mean power P2) with peak P+</translation>
    </message>
    <message>
        <source>špička %1 kW</source>
        <translation>peak %1 kW</translation>
    </message>
    <message>
        <source>Napětí: minimum, průměr a maximum čtvrthodin, meze ±10 %</source>
        <translation>Voltage: quarter-hour minimum, average and maximum, ±10 % limits</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zapsat: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>Soubor %1 nelze zapsat.</source>
        <translation>Cannot write file %1.</translation>
    </message>
</context>
<context>
    <name>SetupText</name>
    <message>
        <source>Neplatná hodnota! Zadejte číslo v intervalu: %1 až %2</source>
        <translation>Invalid value! Enter a number from %1 to %2</translation>
    </message>
    <message>
        <source>3P4W: hvězda</source>
        <translation>3P4W: star</translation>
    </message>
    <message>
        <source>3P3W: delta (Aron)</source>
        <translation>3P3W: delta (Aron)</translation>
    </message>
    <message>
        <source>Činný výkon, celkový</source>
        <translation>Active power, total</translation>
    </message>
    <message>
        <source>Činný výkon, fáze 1</source>
        <translation>Active power, phase 1</translation>
    </message>
    <message>
        <source>Činný výkon, fáze 2</source>
        <translation>Active power, phase 2</translation>
    </message>
    <message>
        <source>Činný výkon, fáze 3</source>
        <translation>Active power, phase 3</translation>
    </message>
    <message>
        <source>Jalový výkon, celkový</source>
        <translation>Reactive power, total</translation>
    </message>
    <message>
        <source>Jalový výkon, fáze 1</source>
        <translation>Reactive power, phase 1</translation>
    </message>
    <message>
        <source>Jalový výkon, fáze 2</source>
        <translation>Reactive power, phase 2</translation>
    </message>
    <message>
        <source>Jalový výkon, fáze 3</source>
        <translation>Reactive power, phase 3</translation>
    </message>
    <message>
        <source>Zdánlivý výkon, celkový</source>
        <translation>Apparent power, total</translation>
    </message>
    <message>
        <source>Zdánlivý výkon, fáze 1</source>
        <translation>Apparent power, phase 1</translation>
    </message>
    <message>
        <source>Zdánlivý výkon, fáze 2</source>
        <translation>Apparent power, phase 2</translation>
    </message>
    <message>
        <source>Zdánlivý výkon, fáze 3</source>
        <translation>Apparent power, phase 3</translation>
    </message>
    <message>
        <source>Účiník, celkový</source>
        <translation>Power factor, total</translation>
    </message>
    <message>
        <source>Účiník, fáze 1</source>
        <translation>Power factor, phase 1</translation>
    </message>
    <message>
        <source>Účiník, fáze 2</source>
        <translation>Power factor, phase 2</translation>
    </message>
    <message>
        <source>Účiník, fáze 3</source>
        <translation>Power factor, phase 3</translation>
    </message>
    <message>
        <source>Napětí, fáze 1</source>
        <translation>Voltage, phase 1</translation>
    </message>
    <message>
        <source>Napětí, fáze 2</source>
        <translation>Voltage, phase 2</translation>
    </message>
    <message>
        <source>Napětí, fáze 3</source>
        <translation>Voltage, phase 3</translation>
    </message>
    <message>
        <source>Proud, fáze 1</source>
        <translation>Current, phase 1</translation>
    </message>
    <message>
        <source>Proud, fáze 2</source>
        <translation>Current, phase 2</translation>
    </message>
    <message>
        <source>Proud, fáze 3</source>
        <translation>Current, phase 3</translation>
    </message>
    <message>
        <source>Proud, střední vodič N</source>
        <translation>Current, neutral N</translation>
    </message>
    <message>
        <source>THD, napětí, fáze 1</source>
        <translation>THD, voltage, phase 1</translation>
    </message>
    <message>
        <source>THD, napětí, fáze 2</source>
        <translation>THD, voltage, phase 2</translation>
    </message>
    <message>
        <source>THD, napětí, fáze 3</source>
        <translation>THD, voltage, phase 3</translation>
    </message>
    <message>
        <source>THD, proud, fáze 1</source>
        <translation>THD, current, phase 1</translation>
    </message>
    <message>
        <source>THD, proud, fáze 2</source>
        <translation>THD, current, phase 2</translation>
    </message>
    <message>
        <source>THD, proud, fáze 3</source>
        <translation>THD, current, phase 3</translation>
    </message>
    <message>
        <source>Úhel U/I, fáze 1</source>
        <translation>Angle U/I, phase 1</translation>
    </message>
    <message>
        <source>Úhel U/I, fáze 2</source>
        <translation>Angle U/I, phase 2</translation>
    </message>
    <message>
        <source>Úhel U/I, fáze 3</source>
        <translation>Angle U/I, phase 3</translation>
    </message>
    <message>
        <source>Úhel U1/U2</source>
        <translation>Angle U1/U2</translation>
    </message>
    <message>
        <source>Úhel U1/U3</source>
        <translation>Angle U1/U3</translation>
    </message>
    <message>
        <source>Frekvence</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Teplota</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>Zadejte hodnotu 0 až %1</source>
        <translation>Enter a value from 0 to %1</translation>
    </message>
    <message>
        <source>Pozor! Změna adresy nebo rychlosti komunikace!

 - spojení bude přerušeno!

Opravdu chcete pokračovat?</source>
        <translation>Warning! The address or baud rate is changing!

 - the connection will be interrupted!

Do you really want to continue?</translation>
    </message>
    <message>
        <source>Chybná rychlost komunikace!</source>
        <translation>Invalid baud rate!</translation>
    </message>
    <message>
        <source>Konstanta elektroměru musí být dělitelná číslem 100!</source>
        <translation>The meter constant must be divisible by 100!</translation>
    </message>
    <message>
        <source>Chybí způsob zapojení!</source>
        <translation>The connection type is missing!</translation>
    </message>
    <message>
        <source>Delta zapojení (Aron) je vyhrazeno pouze pro nepřímý elektroměr (DUR207-57V5A)!</source>
        <translation>Delta connection (Aron) is reserved for the indirect meter (DUR207-57V5A) only!</translation>
    </message>
    <message>
        <source>Převod napětí je vyhrazen pouze pro nepřímý elektroměr (DUR207-57V5A)!</source>
        <translation>The voltage ratio is reserved for the indirect meter (DUR207-57V5A) only!</translation>
    </message>
    <message>
        <source>Popis je příliš dlouhý! Zkraťte nebo vynechejte diakritiku.</source>
        <translation>The description is too long! Shorten it or leave out accented letters.</translation>
    </message>
    <message>
        <source>Nastavení bude odesláno do elektroměru - pokračovat?</source>
        <translation>The settings will be sent to the meter - continue?</translation>
    </message>
    <message>
        <source>Probíhá nastavení elektroměru...</source>
        <translation>Writing the meter settings...</translation>
    </message>
    <message>
        <source>Nastavení elektroměru bylo potvrzeno!</source>
        <translation>The meter has confirmed the settings!</translation>
    </message>
    <message>
        <source>Změna PIN elektroměru byla potvrzena!</source>
        <translation>The meter has confirmed the PIN change!</translation>
    </message>
    <message>
        <source>Přístup do elektroměru byl zamítnut - nesouhlasí PIN!</source>
        <translation>Access to the meter was denied - wrong PIN!</translation>
    </message>
</context>
<context>
    <name>ShellLogic</name>
    <message>
        <source>ARCHIV (%1)</source>
        <translation>ARCHIVE (%1)</translation>
    </message>
    <message>
        <source>OFFLINE (%1)</source>
        <translation>OFFLINE (%1)</translation>
    </message>
    <message>
        <source>PORT (%1) - OTEVŘEN</source>
        <translation>PORT (%1) - OPEN</translation>
    </message>
    <message>
        <source>PORT (%1) - OTEVÍRÁNÍ...</source>
        <translation>PORT (%1) - OPENING...</translation>
    </message>
    <message>
        <source>PORT UZAVŘEN</source>
        <translation>PORT CLOSED</translation>
    </message>
    <message>
        <source>%1 (%2 - ARCHIV)</source>
        <translation>%1 (%2 - ARCHIVE)</translation>
    </message>
    <message>
        <source>%1 (%2 - OFFLINE)</source>
        <translation>%1 (%2 - OFFLINE)</translation>
    </message>
    <message>
        <source>%1 (%2 - PŘIPOJENO)</source>
        <translation>%1 (%2 - CONNECTED)</translation>
    </message>
    <message>
        <source>%1 (%2 - PŘIPOJOVÁNÍ...)</source>
        <translation>%1 (%2 - CONNECTING...)</translation>
    </message>
    <message>
        <source>%1 (%2 - NEPŘIPOJENO)</source>
        <translation>%1 (%2 - NOT CONNECTED)</translation>
    </message>
</context>
<context>
    <name>ShellText</name>
    <message>
        <source>ROVAV - Prohlížeč DUR207</source>
        <translation>ROVAV - DUR207 Viewer</translation>
    </message>
    <message>
        <source>ROVAV - prohlížeč dat elektroměru DUR207 od REZODIZ</source>
        <translation>ROVAV - DUR207 meter data viewer by REZODIZ</translation>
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
    <name>StartFile</name>
    <message>
        <source>Program otevírá při spuštění jen jeden soubor.</source>
        <translation>The program opens only one file at start-up.</translation>
    </message>
    <message>
        <source>Soubor &quot;%1&quot; nebyl nalezen.</source>
        <translation>File &quot;%1&quot; was not found.</translation>
    </message>
    <message>
        <source>Soubor &quot;%1&quot; není seznam elektroměrů (*.zur) ani firmwarový balíček (*.fwp).</source>
        <translation>File &quot;%1&quot; is neither a meter list (*.zur) nor a firmware package (*.fwp).</translation>
    </message>
</context>
<context>
    <name>StatisticsRows</name>
    <message>
        <source>Špičkový proud (A)</source>
        <translation>Peak current (A)</translation>
    </message>
    <message>
        <source>Nejvyšší zatížení (A)</source>
        <translation>Highest load (A)</translation>
    </message>
    <message>
        <source>Počet přetížení</source>
        <translation>Overloads</translation>
    </message>
    <message>
        <source>Špičkové napětí (V)</source>
        <translation>Peak voltage (V)</translation>
    </message>
    <message>
        <source>Počet výpadků</source>
        <translation>Outages</translation>
    </message>
    <message>
        <source>Počet podpětí</source>
        <translation>Undervoltages</translation>
    </message>
    <message>
        <source>Počet přepětí</source>
        <translation>Overvoltages</translation>
    </message>
    <message>
        <source>Počet překročení THD/U</source>
        <translation>THD/U exceedances</translation>
    </message>
    <message>
        <source>Počet překročení THD/I</source>
        <translation>THD/I exceedances</translation>
    </message>
    <message>
        <source>Max. Teplota (°C)</source>
        <translation>Max. temperature (°C)</translation>
    </message>
    <message>
        <source>Min. Teplota (°C)</source>
        <translation>Min. temperature (°C)</translation>
    </message>
    <message>
        <source>Počet restartů</source>
        <translation>Restarts</translation>
    </message>
    <message>
        <source>Počet nulování registrů energie</source>
        <translation>Energy register resets</translation>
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
<context>
    <name>TArchiveChoice</name>
    <message>
        <source>Adresa &quot;sqlite:&quot; neuvádí soubor archivu.</source>
        <translation>The address &quot;sqlite:&quot; names no archive file.</translation>
    </message>
    <message>
        <source>Adresa archivu není platná.</source>
        <translation>The archive address is not valid.</translation>
    </message>
    <message>
        <source>Adresa nesmí obsahovat heslo; zadejte ho v PGPASSWORD nebo ~/.pgpass.</source>
        <translation>The address must not contain a password; give it in PGPASSWORD or ~/.pgpass.</translation>
    </message>
    <message>
        <source>Adresa neuvádí databázi.</source>
        <translation>The address names no database.</translation>
    </message>
    <message>
        <source>Adresa archivu musí začínat &quot;sqlite:&quot; nebo &quot;postgresql://&quot;.</source>
        <translation>The archive address must begin with &quot;sqlite:&quot; or &quot;postgresql://&quot;.</translation>
    </message>
    <message>
        <source>Archiv %1 neexistuje.</source>
        <translation>Archive %1 does not exist.</translation>
    </message>
</context>
<context>
    <name>TBusScanForm</name>
    <message>
        <source>Hledat elektroměry na lince</source>
        <translation>Search for meters on the line</translation>
    </message>
    <message>
        <source>Linka:</source>
        <translation>Line:</translation>
    </message>
    <message>
        <source>Sériový port:</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>Rychlosti:</source>
        <translation>Baud rates:</translation>
    </message>
    <message>
        <source>Parity:</source>
        <translation>Parities:</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Adresy:</source>
        <translation>Addresses:</translation>
    </message>
    <message>
        <source>Rezerva odezvy [ms]:</source>
        <translation>Response margin [ms]:</translation>
    </message>
    <message>
        <source>Skončit po nastavení, na kterém odpověděl první elektroměr</source>
        <translation>Stop after the setting on which the first meter answered</translation>
    </message>
    <message>
        <source>Hledat</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Zastavit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Přidat do seznamu</source>
        <translation>Add to list</translation>
    </message>
    <message>
        <source>Zavřít</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Adresa</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Sériové číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Produkt</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Odezva [ms]</source>
        <translation>Response [ms]</translation>
    </message>
    <message>
        <source>Nastavení linky</source>
        <translation>Line settings</translation>
    </message>
    <message>
        <source>%1adresa %2, nalezeno %3, zbývá %4</source>
        <translation>%1address %2, found %3, remaining %4</translation>
    </message>
    <message>
        <source>Hotovo za %2 s, nalezené elektroměry: %1.</source>
        <translation>Done in %2 s, meters found: %1.</translation>
    </message>
    <message>
        <source>Zastaveno, nalezené elektroměry: %1.</source>
        <translation>Stopped, meters found: %1.</translation>
    </message>
    <message>
        <source>Přidáno do seznamu: %1, již v seznamu: %2.</source>
        <translation>Added to list: %1, already in list: %2.</translation>
    </message>
</context>
<context>
    <name>TBusScanner</name>
    <message>
        <source>Hledání již probíhá.</source>
        <translation>A search is already running.</translation>
    </message>
    <message>
        <source>Rozsah adres musí ležet v 1..247 a začínat nejvýše na svém konci.</source>
        <translation>The address range must lie within 1..247 and must not start after its end.</translation>
    </message>
    <message>
        <source>Není zadán sériový port.</source>
        <translation>No serial port given.</translation>
    </message>
    <message>
        <source>Není zadána žádná rychlost a parita.</source>
        <translation>No baud rate and parity given.</translation>
    </message>
    <message>
        <source>Není zadán server a port.</source>
        <translation>No server and port given.</translation>
    </message>
    <message>
        <source>Port se nepodařilo otevřít.</source>
        <translation>The port could not be opened.</translation>
    </message>
</context>
<context>
    <name>TDUR207Storage</name>
    <message>
        <source>Zadaná složka neexistuje: %1</source>
        <translation>The folder does not exist: %1</translation>
    </message>
    <message>
        <source>Datový soubor nebyl nalezen: %1</source>
        <translation>Data file not found: %1</translation>
    </message>
    <message>
        <source>Toto není datový soubor elektroměru DUR207: %1</source>
        <translation>This is not a DUR207 meter data file: %1</translation>
    </message>
    <message>
        <source>Chyba načítání dat: %1</source>
        <translation>Error loading data: %1</translation>
    </message>
</context>
<context>
    <name>TFWUpdateProcess</name>
    <message>
        <source>Kopírování aktualizace do elektroměru...</source>
        <translation>Copying the update to the meter...</translation>
    </message>
    <message>
        <source>Probíhá ověření aktualizace...</source>
        <translation>Verifying the update...</translation>
    </message>
    <message>
        <source>Probíhá restart...</source>
        <translation>Restarting...</translation>
    </message>
    <message>
        <source>Čekání na dokončení aktualizace...</source>
        <translation>Waiting for the update to finish...</translation>
    </message>
    <message>
        <source>Aktualizace byla dokončena!</source>
        <translation>The update has finished!</translation>
    </message>
    <message>
        <source>Aktualizace se nezdařila - %1!</source>
        <translation>The update failed - %1!</translation>
    </message>
    <message>
        <source>Aktualizace se nezdařila - čas vypršel!</source>
        <translation>The update failed - timed out!</translation>
    </message>
    <message>
        <source>Nelze aktualizovat - v elektroměru chybí bootloader!</source>
        <translation>Cannot update - the meter has no bootloader!</translation>
    </message>
    <message>
        <source>Nelze aktualizovat - nepodporovaná verze bootloaderu!</source>
        <translation>Cannot update - unsupported bootloader version!</translation>
    </message>
    <message>
        <source>Nelze aktualizovat - chybí platný soubor pro aktualizaci!</source>
        <translation>Cannot update - no valid update file!</translation>
    </message>
    <message>
        <source>Soubor obsahuje starší FW než má elektroměr! Přesto pokračovat?</source>
        <translation>The file holds older FW than the meter has! Continue anyway?</translation>
    </message>
    <message>
        <source>Soubor obsahuje FW stejné verze jakou má elektroměr! Přesto pokračovat?</source>
        <translation>The file holds the same FW version as the meter has! Continue anyway?</translation>
    </message>
    <message>
        <source>chyba dataflash</source>
        <translation>dataflash error</translation>
    </message>
    <message>
        <source>chyba CRC</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>chybná velikost API</source>
        <translation>wrong API size</translation>
    </message>
    <message>
        <source>nespecifikovaná chyba</source>
        <translation>unspecified error</translation>
    </message>
    <message>
        <source>1) Kopírování FirmWare do elektroměru...</source>
        <translation>1) Copying the firmware to the meter...</translation>
    </message>
    <message>
        <source>2) Ověřování kopie FirmWare...</source>
        <translation>2) Verifying the firmware copy...</translation>
    </message>
    <message>
        <source>3) Aktivace aktualizace</source>
        <translation>3) Activating the update</translation>
    </message>
    <message>
        <source>4) Restart elektroměru</source>
        <translation>4) Restarting the meter</translation>
    </message>
    <message>
        <source>5) Čekání na dokončení aktualizace...</source>
        <translation>5) Waiting for the update to finish...</translation>
    </message>
</context>
<context>
    <name>TFleetOverviewModel</name>
    <message>
        <source>Popis</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Výrobní číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Výrobek</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Spojení</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Stav</source>
        <translation>State</translation>
    </message>
    <message>
        <source>U L1 [V]</source>
        <translation>U L1 [V]</translation>
    </message>
    <message>
        <source>U L2 [V]</source>
        <translation>U L2 [V]</translation>
    </message>
    <message>
        <source>U L3 [V]</source>
        <translation>U L3 [V]</translation>
    </message>
    <message>
        <source>I L1 [A]</source>
        <translation>I L1 [A]</translation>
    </message>
    <message>
        <source>I L2 [A]</source>
        <translation>I L2 [A]</translation>
    </message>
    <message>
        <source>I L3 [A]</source>
        <translation>I L3 [A]</translation>
    </message>
    <message>
        <source>P [kW]</source>
        <translation>P [kW]</translation>
    </message>
    <message>
        <source>PF [-]</source>
        <translation>PF [-]</translation>
    </message>
    <message>
        <source>f [Hz]</source>
        <translation>f [Hz]</translation>
    </message>
    <message>
        <source>Energie odběr [kWh]</source>
        <translation>Energy import [kWh]</translation>
    </message>
    <message>
        <source>Poslední P2</source>
        <translation>Last P2</translation>
    </message>
    <message>
        <source>Mezery</source>
        <translation>Gaps</translation>
    </message>
    <message>
        <source>P2 za 24 h</source>
        <translation>P2 in 24 h</translation>
    </message>
    <message>
        <source>v pořádku</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>opožděno</source>
        <translation>late</translation>
    </message>
    <message>
        <source>neodpovídá</source>
        <translation>not responding</translation>
    </message>
    <message>
        <source>neodpovídá: %1</source>
        <translation>not responding: %1</translation>
    </message>
</context>
<context>
    <name>TFleetOverviewPage</name>
    <message>
        <source>Hledat (popis, výrobní číslo, spojení, stav …)</source>
        <translation>Search (description, serial number, connection, state …)</translation>
    </message>
    <message>
        <source>Archiv %1: %2 elektroměrů</source>
        <translation>Archive %1: %2 meters</translation>
    </message>
    <message>
        <source>Archiv %1: %2 elektroměrů, zobrazeno %3</source>
        <translation>Archive %1: %2 meters, %3 shown</translation>
    </message>
    <message>
        <source>Archiv %1 nelze číst: %2</source>
        <translation>Archive %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>Sestava...</source>
        <translation>Report...</translation>
    </message>
</context>
<context>
    <name>TFormUpdateLink</name>
    <message>
        <source>aktualizovat...</source>
        <translation>update...</translation>
    </message>
    <message>
        <source>Stahuje se...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Soubor &quot;%1&quot; nelze spustit!</source>
        <translation>File &quot;%1&quot; cannot be run!</translation>
    </message>
    <message>
        <source>Stránku &quot;%1&quot; nelze otevřít!</source>
        <translation>Page &quot;%1&quot; cannot be opened!</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Přehled</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>V, A, W</source>
        <translation>V, A, W</translation>
    </message>
    <message>
        <source>kWh</source>
        <translation>kWh</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Statistika</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>DFT</source>
        <translation>DFT</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Nastavení</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Hodiny</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>FirmWare</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Kalibrace</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Stav portu</source>
        <translation>Port status</translation>
    </message>
    <message>
        <source>Poslední událost nebo chyba</source>
        <translation>Last event or error</translation>
    </message>
    <message>
        <source>Otevřít seznam elektroměrů...</source>
        <translation>Open meter list...</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Uložit jako...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>Zavřít seznam</source>
        <translation>Close list</translation>
    </message>
    <message>
        <source>Připojit elektroměr</source>
        <translation>Connect meter</translation>
    </message>
    <message>
        <source>Odpojit</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Přidat elektroměr...</source>
        <translation>Add meter...</translation>
    </message>
    <message>
        <source>Upravit připojení...</source>
        <translation>Edit connection...</translation>
    </message>
    <message>
        <source>Odebrat ze seznamu</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>Hledat elektroměry na lince...</source>
        <translation>Search for meters on the line...</translation>
    </message>
    <message>
        <source>Režim online (prohlížet údaje v elektroměru)</source>
        <translation>Online mode (view data in the meter)</translation>
    </message>
    <message>
        <source>Režim offline (prohlížet údaje na SD kartě)</source>
        <translation>Offline mode (view data on the SD card)</translation>
    </message>
    <message>
        <source>Režim archiv (prohlížet údaje z archivu)</source>
        <translation>Archive mode (view data from the archive)</translation>
    </message>
    <message>
        <source>Komunikace...</source>
        <translation>Communication...</translation>
    </message>
    <message>
        <source>Ruční požadavek...</source>
        <translation>Manual request...</translation>
    </message>
    <message>
        <source>Konec</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Přístup do elektroměru byl zamítnut - nesouhlasí PIN!</source>
        <translation>Access to the meter was denied - the PIN does not match!</translation>
    </message>
    <message>
        <source>Otevřít datový soubor elektroměru</source>
        <translation>Open meter data file</translation>
    </message>
    <message>
        <source>Datové soubory DUR207 (*.qld)</source>
        <translation>DUR207 data files (*.qld)</translation>
    </message>
</context>
<context>
    <name>TPINForm</name>
    <message>
        <source>Přihlášení do elektroměru</source>
        <translation>Meter login</translation>
    </message>
    <message>
        <source>Nový PIN</source>
        <translation>New PIN</translation>
    </message>
    <message>
        <source>Nový PIN (znovu)</source>
        <translation>New PIN (again)</translation>
    </message>
    <message>
        <source>PIN elektroměru</source>
        <translation>Meter PIN</translation>
    </message>
</context>
<context>
    <name>TPSLoadData</name>
    <message>
        <source>Nelze zobrazit data - elektroměr není nepřipojen!</source>
        <translation>Cannot show data - the meter is not connected!</translation>
    </message>
    <message>
        <source>Neplatná odpověď, zkuste opakovat...</source>
        <translation>Invalid response, try again...</translation>
    </message>
    <message>
        <source>Chyba vyhledání dat: %1</source>
        <translation>Error searching data: %1</translation>
    </message>
    <message>
        <source>Pro zadané datum nebyla nalezena data!</source>
        <translation>No data found for the given date!</translation>
    </message>
    <message>
        <source>Chyba čtení dat: %1</source>
        <translation>Error reading data: %1</translation>
    </message>
</context>
<context>
    <name>TPageCalibrForm</name>
    <message>
        <source>Tovární nastavení - typ, rozsah, SN</source>
        <translation>Factory settings - type, range, SN</translation>
    </message>
    <message>
        <source>Přístup</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>Přístupový kód</source>
        <translation>Access code</translation>
    </message>
    <message>
        <source>Ověřit</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>Referenční elektroměr</source>
        <translation>Reference meter</translation>
    </message>
    <message>
        <source>Měřené hodnoty</source>
        <translation>Measured values</translation>
    </message>
    <message>
        <source>Kalibrace měření: V, A, W, Wh</source>
        <translation>Measurement calibration: V, A, W, Wh</translation>
    </message>
    <message>
        <source>Nastavit</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Kategorie ZUR</source>
        <translation>Meter category</translation>
    </message>
    <message>
        <source>Napětí (V)</source>
        <translation>Voltage (V)</translation>
    </message>
    <message>
        <source>Proud (mA)</source>
        <translation>Current (mA)</translation>
    </message>
    <message>
        <source>Verze HW</source>
        <translation>HW version</translation>
    </message>
    <message>
        <source>Výrobní číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Krok:</source>
        <translation>Step:</translation>
    </message>
    <message>
        <source>Fáze</source>
        <translation>Phase</translation>
    </message>
    <message>
        <source>Všechny fáze 1+2+3 kalibrovat současně</source>
        <translation>Calibrate all phases 1+2+3 at once</translation>
    </message>
    <message>
        <source>Podmínky:</source>
        <translation>Conditions:</translation>
    </message>
    <message>
        <source>Ref. hodnota</source>
        <translation>Ref. value</translation>
    </message>
    <message>
        <source>Ref. elektroměr</source>
        <translation>Ref. meter</translation>
    </message>
    <message>
        <source>Provést!</source>
        <translation>Run!</translation>
    </message>
    <message>
        <source>Další...</source>
        <translation>Next...</translation>
    </message>
    <message>
        <source>Automaticky přejít na další krok...</source>
        <translation>Go on to the next step automatically...</translation>
    </message>
    <message>
        <source>Ref. ZUR</source>
        <translation>Ref. meter</translation>
    </message>
    <message>
        <source>Probíhá: %1 ...</source>
        <translation>Running: %1 ...</translation>
    </message>
</context>
<context>
    <name>TPageDFTForm</name>
    <message>
        <source>Kopírovat do schránky</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Uložit do souboru...</source>
        <translation>Save to file...</translation>
    </message>
    <message>
        <source>Tisk...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Základní harmonická 50 Hz</source>
        <translation>Fundamental 50 Hz</translation>
    </message>
    <message>
        <source>Procenta</source>
        <translation>Percent</translation>
    </message>
</context>
<context>
    <name>TPageFWForm</name>
    <message>
        <source>Elektroměr</source>
        <translation>Meter</translation>
    </message>
    <message>
        <source>Verze</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Aktualizovat na verzi</source>
        <translation>Update to version</translation>
    </message>
    <message>
        <source>Otevřít jiný soubor...</source>
        <translation>Open another file...</translation>
    </message>
    <message>
        <source>Otevřít soubor s aktualizací</source>
        <translation>Open update file</translation>
    </message>
    <message>
        <source>Soubory FWP (*.fwp)</source>
        <translation>FWP files (*.fwp)</translation>
    </message>
    <message>
        <source>Aktualizovat elektroměr</source>
        <translation>Update meter</translation>
    </message>
    <message>
        <source>Zastavit!</source>
        <translation>Stop!</translation>
    </message>
    <message>
        <source>Restartovat</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Fáze aktualizace:</source>
        <translation>Update phases:</translation>
    </message>
    <message>
        <source>Zadaný soubor není určen pro tento elektroměr!</source>
        <translation>The selected file is not meant for this meter!</translation>
    </message>
    <message>
        <source>Opravdu chcete elektroměr restartovat?</source>
        <translation>Do you really want to restart the meter?</translation>
    </message>
    <message>
        <source>Restart elektroměru byl potvrzen, čekejte na jeho provedení (cca 10s)...</source>
        <translation>The meter has confirmed the restart, wait for it to complete (about 10 s)...</translation>
    </message>
</context>
<context>
    <name>TPageInfoForm</name>
    <message>
        <source>Pozor, elektroměr má vyšší verzi FirmWare (protokolu) než podporuje tento program - některé údaje se nemusí načíst správně! Aktualizujte program!</source>
        <translation>Warning: the meter has a newer firmware (protocol) version than this program supports - some data may not be read correctly! Update the program!</translation>
    </message>
    <message>
        <source>Typ elektroměru</source>
        <translation>Meter type</translation>
    </message>
    <message>
        <source>Výrobce</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>Kód elektroměru</source>
        <translation>Meter code</translation>
    </message>
    <message>
        <source>Verze Firmware</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <source>Verze protokolu</source>
        <translation>Protocol version</translation>
    </message>
    <message>
        <source>Verze hardware</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>Výrobní číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Jmenovité napětí</source>
        <translation>Rated voltage</translation>
    </message>
    <message>
        <source>Jmenovitý proud</source>
        <translation>Rated current</translation>
    </message>
    <message>
        <source>Stav úložiště</source>
        <translation>Storage status</translation>
    </message>
    <message>
        <source>Kapacita úložiště</source>
        <translation>Storage capacity</translation>
    </message>
    <message>
        <source>Volné místo</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>Soubory (profily)</source>
        <translation>Files (profiles)</translation>
    </message>
</context>
<context>
    <name>TPageKWHForm</name>
    <message>
        <source>Opravdu chcete vynulovat hlavní číselníky elektroměru?</source>
        <translation>Do you really want to reset the meter&apos;s main energy registers?</translation>
    </message>
    <message>
        <source>Nulování číselníků...</source>
        <translation>Resetting energy registers...</translation>
    </message>
    <message>
        <source>Nulování číselníků elektroměru bylo provedeno!</source>
        <translation>The meter&apos;s energy registers have been reset!</translation>
    </message>
    <message>
        <source>Činný odběr</source>
        <translation>Active import</translation>
    </message>
    <message>
        <source>Jalový odběr (L)</source>
        <translation>Reactive import (L)</translation>
    </message>
    <message>
        <source>Jalová dodávka (C)</source>
        <translation>Reactive export (C)</translation>
    </message>
    <message>
        <source>Činná dodávka</source>
        <translation>Active export</translation>
    </message>
    <message>
        <source>Jalový odběr (C)</source>
        <translation>Reactive import (C)</translation>
    </message>
    <message>
        <source>Jalová dodávka (L)</source>
        <translation>Reactive export (L)</translation>
    </message>
    <message>
        <source>Vynulovat!</source>
        <translation>Reset!</translation>
    </message>
    <message>
        <source>Poslední nulování:</source>
        <translation>Last reset:</translation>
    </message>
</context>
<context>
    <name>TPageRTCForm</name>
    <message>
        <source>Probíhá nastavení hodin elektroměru...</source>
        <translation>Setting the meter clock...</translation>
    </message>
    <message>
        <source>Nastavení hodin elektroměru bylo potvrzeno!</source>
        <translation>The meter confirmed the clock setting!</translation>
    </message>
    <message>
        <source>Aktuální datum a čas na elektroměru:</source>
        <translation>Current date and time on the meter:</translation>
    </message>
    <message>
        <source>Aktuální datum a čas počítače:</source>
        <translation>Current date and time on the computer:</translation>
    </message>
    <message>
        <source>Pro nastavení použít:</source>
        <translation>Set the clock to:</translation>
    </message>
    <message>
        <source>Aktuální čas tohoto počítače</source>
        <translation>This computer&apos;s current time</translation>
    </message>
    <message>
        <source>Vlastní datum a čas</source>
        <translation>Custom date and time</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Čas</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Seřídit hodiny elektroměru</source>
        <translation>Set the meter clock</translation>
    </message>
</context>
<context>
    <name>TPageSetupForm</name>
    <message>
        <source>(*) Stejný čas jako je nastaven u parametru: &quot;Min. doba trvání přetížení&quot; je použit pro interval průměrování proudu. V křivce: &quot;Zatížení [A]&quot; se objevují maximální hodnoty tohoto klouzavého průměru...</source>
        <translation>(*) The time set in &quot;Min. overload duration&quot; is also the averaging interval of the current. The curve &quot;Load [A]&quot; shows the maximum values of this moving average...</translation>
    </message>
    <message>
        <source>Konfigurace elektroměru</source>
        <translation>Meter configuration</translation>
    </message>
    <message>
        <source>Adresa elektroměru (MODBUS)</source>
        <translation>Meter address (MODBUS)</translation>
    </message>
    <message>
        <source>Rychlost komunikace</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Převod MTP</source>
        <translation>CT ratio</translation>
    </message>
    <message>
        <source>Převod MTN</source>
        <translation>VT ratio</translation>
    </message>
    <message>
        <source>Konstanta elektroměru</source>
        <translation>Meter constant</translation>
    </message>
    <message>
        <source>Způsob zapojení</source>
        <translation>Connection type</translation>
    </message>
    <message>
        <source>Práh přepětí (%Un)</source>
        <translation>Overvoltage threshold (%Un)</translation>
    </message>
    <message>
        <source>Práh podpětí (%Un)</source>
        <translation>Undervoltage threshold (%Un)</translation>
    </message>
    <message>
        <source>Práh výpadku (%Un)</source>
        <translation>Outage threshold (%Un)</translation>
    </message>
    <message>
        <source>Práh proudového přetížení (%In)</source>
        <translation>Current overload threshold (%In)</translation>
    </message>
    <message>
        <source>Min. doba trvání přetížení (*)</source>
        <translation>Min. overload duration (*)</translation>
    </message>
    <message>
        <source>Práh THD pro napětí</source>
        <translation>THD threshold for voltage</translation>
    </message>
    <message>
        <source>Práh THD pro proud</source>
        <translation>THD threshold for current</translation>
    </message>
    <message>
        <source>Limitní výkon (1/4h)</source>
        <translation>Power limit (1/4h)</translation>
    </message>
    <message>
        <source>Popis, označení elektroměru:</source>
        <translation>Description, meter label:</translation>
    </message>
    <message>
        <source>Profil 1, neagregovaná data:</source>
        <translation>Profile 1, non-aggregated data:</translation>
    </message>
    <message>
        <source>[x] Vše</source>
        <translation>[x] All</translation>
    </message>
    <message>
        <source>[ ] Nic</source>
        <translation>[ ] None</translation>
    </message>
    <message>
        <source>Změnit PIN</source>
        <translation>Change PIN</translation>
    </message>
    <message>
        <source>Adresa dle výrobního čísla</source>
        <translation>Address by serial number</translation>
    </message>
    <message>
        <source>Adresa</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Přidělit adresu dle výrobního čísla</source>
        <translation>Assign address by serial number</translation>
    </message>
    <message>
        <source>Nastavit!</source>
        <translation>Write settings!</translation>
    </message>
    <message>
        <source>Zrušit změny, znovu načíst...</source>
        <translation>Discard changes, reload...</translation>
    </message>
</context>
<context>
    <name>TPageStatisticsForm</name>
    <message>
        <source>Fáze 1</source>
        <translation>Phase 1</translation>
    </message>
    <message>
        <source>Fáze 2</source>
        <translation>Phase 2</translation>
    </message>
    <message>
        <source>Fáze 3</source>
        <translation>Phase 3</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>Vynulovat!</source>
        <translation>Reset!</translation>
    </message>
    <message>
        <source>Opravdu chcete vynulovat registry statistiky?</source>
        <translation>Do you really want to reset the statistics registers?</translation>
    </message>
    <message>
        <source>Nulování registrů statistiky...</source>
        <translation>Resetting statistics registers...</translation>
    </message>
    <message>
        <source>Nulování registrů statistiky bylo provedeno!</source>
        <translation>Statistics registers have been reset!</translation>
    </message>
</context>
<context>
    <name>TPageStatusForm</name>
    <message>
        <source>Opravdu chcete vynulovat statistiku komunikace?</source>
        <translation>Do you really want to reset the communication statistics?</translation>
    </message>
    <message>
        <source>Nulování statistiky komunikace...</source>
        <translation>Resetting communication statistics...</translation>
    </message>
    <message>
        <source>Nulování statistiky komunikace bylo provedeno!</source>
        <translation>The communication statistics have been reset!</translation>
    </message>
    <message>
        <source>Není otevřen port!</source>
        <translation>No port is open!</translation>
    </message>
    <message>
        <source>Spustit</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Zastavit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Čas od posledního restartu</source>
        <translation>Time since last restart</translation>
    </message>
    <message>
        <source>dny HH:MM:SS</source>
        <translation>days HH:MM:SS</translation>
    </message>
    <message>
        <source>Čas posledního restartu</source>
        <translation>Time of last restart</translation>
    </message>
    <message>
        <source>Seznam příznaků:</source>
        <translation>Flags:</translation>
    </message>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>upozornění</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>porucha</source>
        <translation>fault</translation>
    </message>
    <message>
        <source>(pokud je příznak signalizován, zobrazí se u něj symbol info, upozornění nebo porucha)</source>
        <translation>(a signalled flag shows the info, warning or fault symbol)</translation>
    </message>
    <message>
        <source>Počet odeslaných paketů</source>
        <translation>Packets sent</translation>
    </message>
    <message>
        <source>Počet fragmentů</source>
        <translation>Fragments</translation>
    </message>
    <message>
        <source>Počet paketů chybné délky</source>
        <translation>Packets of wrong length</translation>
    </message>
    <message>
        <source>Počet volání nepodporované funkce</source>
        <translation>Unsupported function calls</translation>
    </message>
    <message>
        <source>Počet chybových odpovědí</source>
        <translation>Error responses</translation>
    </message>
    <message>
        <source>Počet chyb rámce nebo parity</source>
        <translation>Framing or parity errors</translation>
    </message>
    <message>
        <source>Počet přeplnění znakového buferu</source>
        <translation>Character buffer overruns</translation>
    </message>
    <message>
        <source>Počet přeplnění vstupního buferu</source>
        <translation>Input buffer overruns</translation>
    </message>
    <message>
        <source>Vynulovat!</source>
        <translation>Reset!</translation>
    </message>
    <message>
        <source>Test spolehlivosti komunikace</source>
        <translation>Communication reliability test</translation>
    </message>
    <message>
        <source>Transakce / ztráty:</source>
        <translation>Transactions / losses:</translation>
    </message>
    <message>
        <source>Doba transakce:</source>
        <translation>Transaction time:</translation>
    </message>
    <message>
        <source>Délka zprávy: %1B</source>
        <translation>Message length: %1B</translation>
    </message>
</context>
<context>
    <name>TPageStorageForm</name>
    <message>
        <source>Profil 1 - Detailní průběh měření bez agregacce</source>
        <translation>Profile 1 - Detailed measurement record without aggregation</translation>
    </message>
    <message>
        <source>Profil 2 - Denní profil, agregace po 1/4h</source>
        <translation>Profile 2 - Daily profile, aggregated per 1/4h</translation>
    </message>
    <message>
        <source>Profil 3 - Měsíční profil, agregace po dnech</source>
        <translation>Profile 3 - Monthly profile, aggregated per day</translation>
    </message>
    <message>
        <source>Profil 4 - Roční profil, agregace za měsíc</source>
        <translation>Profile 4 - Yearly profile, aggregated per month</translation>
    </message>
    <message>
        <source>Graf</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>Tabulka</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Kopírovat do schránky</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Exportovat do souboru...</source>
        <translation>Export to file...</translation>
    </message>
    <message>
        <source>Tisk grafu...</source>
        <translation>Print chart...</translation>
    </message>
    <message>
        <source>Sestava...</source>
        <translation>Report...</translation>
    </message>
    <message>
        <source>Přejít na začátek</source>
        <translation>Go to start</translation>
    </message>
    <message>
        <source>Předchozí</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Další</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Přejít na konec</source>
        <translation>Go to end</translation>
    </message>
    <message>
        <source>Přejít na &lt;datum, čas&gt;  nebo znovu načíst</source>
        <translation>Go to &lt;date, time&gt;  or reload</translation>
    </message>
    <message>
        <source>Celkový přehled</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>Stav úložiště</source>
        <translation>Storage status</translation>
    </message>
    <message>
        <source>Kapacita úložiště</source>
        <translation>Storage capacity</translation>
    </message>
    <message>
        <source>Volné místo</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>Počet profilů (souborů)</source>
        <translation>Number of profiles (files)</translation>
    </message>
    <message>
        <source>Vymazat data...</source>
        <translation>Delete data...</translation>
    </message>
    <message>
        <source>Exportovat tabulku do souboru</source>
        <translation>Export table to file</translation>
    </message>
    <message>
        <source>Soubor CSV (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
    <message>
        <source>Opravdu chcete z elektroměru vymazat uložená data?</source>
        <translation>Do you really want to delete the stored data from the meter?</translation>
    </message>
    <message>
        <source>Data označených profilů byla vymazána!</source>
        <translation>The data of the selected profiles have been deleted!</translation>
    </message>
</context>
<context>
    <name>TPageVAWForm</name>
    <message>
        <source>Poklepem zobrazíte v grafu...</source>
        <translation>Double-click to show in the chart...</translation>
    </message>
    <message>
        <source>Napětí</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Proud</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Účiník</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>Činný Výkon</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>Jalový Výkon</source>
        <translation>Reactive power</translation>
    </message>
    <message>
        <source>Zdánlivý Výkon</source>
        <translation>Apparent power</translation>
    </message>
    <message>
        <source>Celkový výkon</source>
        <translation>Total power</translation>
    </message>
    <message>
        <source>THD - Napětí</source>
        <translation>THD - Voltage</translation>
    </message>
    <message>
        <source>THD - Proud</source>
        <translation>THD - Current</translation>
    </message>
    <message>
        <source>Úhel U/I</source>
        <translation>Angle U/I</translation>
    </message>
    <message>
        <source>Úhel U/U1</source>
        <translation>Angle U/U1</translation>
    </message>
    <message>
        <source>Ukládat naměřené hodnoty do souboru</source>
        <translation>Record measured values to a file</translation>
    </message>
    <message>
        <source>Zobrazit horní panel</source>
        <translation>Show top panel</translation>
    </message>
    <message>
        <source>Zobrazit levý panel</source>
        <translation>Show left panel</translation>
    </message>
    <message>
        <source>Zobrazit fázory</source>
        <translation>Show phasors</translation>
    </message>
    <message>
        <source>Kopírovat do schránky</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Tisk...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Ukládat hodnoty do souboru...</source>
        <translation>Record values to file...</translation>
    </message>
    <message>
        <source>Ukončit ukládání</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Soubory CSV (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>Napětí</source>
        <comment>table header</comment>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Proud</source>
        <comment>table header</comment>
        <translation>Current</translation>
    </message>
    <message>
        <source>Č. Výkon</source>
        <comment>table header</comment>
        <translation>Act. power</translation>
    </message>
    <message>
        <source>J. Výkon</source>
        <comment>table header</comment>
        <translation>React. power</translation>
    </message>
    <message>
        <source>Z. Výkon</source>
        <comment>table header</comment>
        <translation>App. power</translation>
    </message>
    <message>
        <source>Účiník</source>
        <comment>table header</comment>
        <translation>PF</translation>
    </message>
    <message>
        <source>THD/U</source>
        <comment>table header</comment>
        <translation>THD/U</translation>
    </message>
    <message>
        <source>THD/I</source>
        <comment>table header</comment>
        <translation>THD/I</translation>
    </message>
    <message>
        <source>U/I</source>
        <comment>table header</comment>
        <translation>U/I</translation>
    </message>
    <message>
        <source>U/U1</source>
        <comment>table header</comment>
        <translation>U/U1</translation>
    </message>
</context>
<context>
    <name>TPageZurForm</name>
    <message>
        <source>Tato funkce není dostupná v režimu &quot;offline&quot;!</source>
        <translation>This function is not available in &quot;offline&quot; mode!</translation>
    </message>
    <message>
        <source>Tato funkce není dostupná - elektroměr není připojen!</source>
        <translation>This function is not available - the meter is not connected!</translation>
    </message>
</context>
<context>
    <name>TProfileChart</name>
    <message>
        <source>Archiv nemá údaje od %1 do %2</source>
        <translation>The archive has no data from %1 to %2</translation>
    </message>
</context>
<context>
    <name>TProgramTab</name>
    <message>
        <source>Jazyk</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Jazyk se změní při příštím spuštění programu.</source>
        <translation>The language changes when the program is next started.</translation>
    </message>
    <message>
        <source>Aktualizovat program</source>
        <translation>Update the program</translation>
    </message>
    <message>
        <source>Prohlížeč dat elektroměru DUR207</source>
        <translation>DUR207 meter data viewer</translation>
    </message>
    <message>
        <source>Webová stránka:</source>
        <translation>Web page:</translation>
    </message>
    <message>
        <source>Verze na webu:</source>
        <translation>Version on the web:</translation>
    </message>
    <message>
        <source>aktualizovat...</source>
        <translation>update...</translation>
    </message>
    <message>
        <source>Výrobce programu:</source>
        <translation>Program maker:</translation>
    </message>
    <message>
        <source>Styl zobrazení</source>
        <translation>Display style</translation>
    </message>
    <message>
        <source>Světlý</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Tmavý</source>
        <translation>Dark</translation>
    </message>
</context>
<context>
    <name>TQALEditForm</name>
    <message>
        <source>Parametry připojení elektroměru</source>
        <translation>Meter connection parameters</translation>
    </message>
    <message>
        <source>Popis elektroměru</source>
        <translation>Meter description</translation>
    </message>
    <message>
        <source>Adresa MODBUS (1..247)</source>
        <translation>MODBUS address (1..247)</translation>
    </message>
    <message>
        <source>Typ portu</source>
        <translation>Port type</translation>
    </message>
    <message>
        <source>&amp;Rychlost</source>
        <translation>&amp;Baud rate</translation>
    </message>
    <message>
        <source>Pari&amp;ta</source>
        <translation>P&amp;arity</translation>
    </message>
    <message>
        <source>Adresa</source>
        <translation>Address</translation>
    </message>
</context>
<context>
    <name>TQALList</name>
    <message>
        <source>Chyba při načítání seznamu elektroměrů: %1</source>
        <translation>Error loading the meter list: %1</translation>
    </message>
    <message>
        <source>Soubor neobsahuje seznam elektroměrů!</source>
        <translation>The file does not contain a meter list!</translation>
    </message>
</context>
<context>
    <name>TRawRequestForm</name>
    <message>
        <source>Ruční požadavek</source>
        <translation>Manual request</translation>
    </message>
    <message>
        <source>Adresa elektroměru:</source>
        <translation>Meter address:</translation>
    </message>
    <message>
        <source>Funkce:</source>
        <translation>Function:</translation>
    </message>
    <message>
        <source>Adresa registru:</source>
        <translation>Register address:</translation>
    </message>
    <message>
        <source>Počet / hodnoty:</source>
        <translation>Count / values:</translation>
    </message>
    <message>
        <source>Adresa čtení:</source>
        <translation>Read address:</translation>
    </message>
    <message>
        <source>Opakovat po:</source>
        <translation>Repeat every:</translation>
    </message>
    <message>
        <source>Odeslat</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Opakovat</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>Zastavit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Elektroměr není připojen.</source>
        <translation>The meter is not connected.</translation>
    </message>
    <message>
        <source>Chybný požadavek: %1</source>
        <translation>Invalid request: %1</translation>
    </message>
    <message>
        <source>Zapsat do elektroměru %1 (funkce %2, adresa %3, hodnoty %4)?</source>
        <translation>Write to meter %1 (function %2, address %3, values %4)?</translation>
    </message>
    <message>
        <source>Zápis zrušen.</source>
        <translation>Write cancelled.</translation>
    </message>
    <message>
        <source>Zápis neproveden - PIN nebyl přijat.</source>
        <translation>Not written - the PIN was not accepted.</translation>
    </message>
    <message>
        <source>Odpověď v pořádku, %1 ms</source>
        <translation>Answer OK, %1 ms</translation>
    </message>
    <message>
        <source>Chyba: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>3 - čtení registrů</source>
        <translation>3 - read holding registers</translation>
    </message>
    <message>
        <source>počet 1..125</source>
        <translation>count 1..125</translation>
    </message>
    <message>
        <source>4 - čtení vstupních registrů</source>
        <translation>4 - read input registers</translation>
    </message>
    <message>
        <source>6 - zápis registru</source>
        <translation>6 - write single register</translation>
    </message>
    <message>
        <source>hodnota</source>
        <translation>value</translation>
    </message>
    <message>
        <source>16 - zápis registrů</source>
        <translation>16 - write multiple registers</translation>
    </message>
    <message>
        <source>hodnoty (1..123)</source>
        <translation>values (1..123)</translation>
    </message>
    <message>
        <source>20 - čtení záznamu souboru</source>
        <translation>20 - read file record</translation>
    </message>
    <message>
        <source>záznam délka</source>
        <translation>record length</translation>
    </message>
    <message>
        <source>23 - zápis a čtení registrů</source>
        <translation>23 - read/write multiple registers</translation>
    </message>
    <message>
        <source>počet hodnoty...</source>
        <translation>count values...</translation>
    </message>
    <message>
        <source>např. 688 nebo 0x2B0</source>
        <translation>e.g. 688 or 0x2B0</translation>
    </message>
    <message>
        <source>jako adresa registru</source>
        <translation>same as register address</translation>
    </message>
</context>
<context>
    <name>TReportDialog</name>
    <message>
        <source>Den</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Týden</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>Měsíc</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Rok</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Od – do</source>
        <translation>From – to</translation>
    </message>
    <message>
        <source>Sestava</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Sestava energie</source>
        <translation>Energy report</translation>
    </message>
    <message>
        <source>Sestava kvality napětí</source>
        <translation>Voltage quality report</translation>
    </message>
    <message>
        <source>Sestava:</source>
        <translation>Report:</translation>
    </message>
    <message>
        <source>Elektroměry:</source>
        <translation>Meters:</translation>
    </message>
    <message>
        <source>Období:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Od:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>Do:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>Jmenovité napětí:</source>
        <translation>Nominal voltage:</translation>
    </message>
    <message>
        <source>Limit THD/U:</source>
        <translation>THD/U limit:</translation>
    </message>
    <message>
        <source>Náhled...</source>
        <translation>Preview...</translation>
    </message>
    <message>
        <source>Zavřít</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Jmenovité napětí a limit THD/U podle konfigurace elektroměru.</source>
        <translation>Nominal voltage and THD/U limit from the meter configuration.</translation>
    </message>
    <message>
        <source>Konfigurace elektroměru není známa: zadejte jmenovité napětí a limit THD/U.</source>
        <translation>The meter configuration is not known: enter the nominal voltage and the THD/U limit.</translation>
    </message>
    <message>
        <source>Přerušit</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Vyberte alespoň jeden elektroměr.</source>
        <translation>Select at least one meter.</translation>
    </message>
    <message>
        <source>Konec období leží před jeho začátkem.</source>
        <translation>The end of the period lies before its start.</translation>
    </message>
    <message>
        <source>Přerušeno.</source>
        <translation>Stopped.</translation>
    </message>
    <message>
        <source>Uložit PDF...</source>
        <translation>Save PDF...</translation>
    </message>
    <message>
        <source>Dokument PDF (*.pdf);;Všechny soubory (*.*)</source>
        <translation>PDF document (*.pdf);;All files (*.*)</translation>
    </message>
    <message>
        <source>Není otevřena žádná složka s daty karty.</source>
        <translation>No folder with SD card data is open.</translation>
    </message>
    <message>
        <source>elektroměr online</source>
        <translation>meter online</translation>
    </message>
    <message>
        <source>Nelze zobrazit data - elektroměr není nepřipojen!</source>
        <translation>Cannot show data - the meter is not connected!</translation>
    </message>
</context>
<context>
    <name>TReportJob</name>
    <message>
        <source>Načítání dat elektroměru %1 (%2 z %3)...</source>
        <translation>Loading data of meter %1 (%2 of %3)...</translation>
    </message>
    <message>
        <source>Není vybrán žádný elektroměr.</source>
        <translation>No meter is selected.</translation>
    </message>
    <message>
        <source>Hotovo.</source>
        <translation>Done.</translation>
    </message>
</context>
<context>
    <name>TReportLoaderFeed</name>
    <message>
        <source>Elektroměr není připojen.</source>
        <translation>The meter is not connected.</translation>
    </message>
    <message>
        <source>Data elektroměru nelze načíst.</source>
        <translation>The meter data cannot be loaded.</translation>
    </message>
</context>
<context>
    <name>TReportSource</name>
    <message>
        <source>karta (%1)</source>
        <translation>SD card (%1)</translation>
    </message>
    <message>
        <source>Karta patří elektroměru %1, ne %2.</source>
        <translation>The SD card belongs to meter %1, not %2.</translation>
    </message>
    <message>
        <source>Elektroměr %1 v archivu není.</source>
        <translation>Meter %1 is not in the archive.</translation>
    </message>
    <message>
        <source>archiv (%1)</source>
        <translation>archive (%1)</translation>
    </message>
</context>
<context>
    <name>TTrafficForm</name>
    <message>
        <source>Komunikace</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>Adresa:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>vše</source>
        <translation>all</translation>
    </message>
    <message>
        <source>Funkce:</source>
        <translation>Function:</translation>
    </message>
    <message>
        <source>Jen chyby</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source>Pozastavit</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Vymazat</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Exportovat...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Rámců:</source>
        <translation>Frames:</translation>
    </message>
    <message>
        <source>Text (*.txt);;CSV (*.csv)</source>
        <translation>Text (*.txt);;CSV (*.csv)</translation>
    </message>
    <message>
        <source>Export se nezdařil: %1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>Čas</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Směr</source>
        <translation>Dir.</translation>
    </message>
    <message>
        <source>Adresa</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Funkce</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>Význam</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <source>Délka</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>Výsledek</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Odezva [ms]</source>
        <translation>Resp. [ms]</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Dotazy</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>Odpovědi</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>Výjimky</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>Timeouty</source>
        <translation>Timeouts</translation>
    </message>
    <message>
        <source>Chyby CRC</source>
        <translation>CRC errors</translation>
    </message>
    <message>
        <source>Jiné chyby</source>
        <translation>Other errors</translation>
    </message>
    <message>
        <source>Průměr [ms]</source>
        <translation>Average [ms]</translation>
    </message>
    <message>
        <source>99 % [ms]</source>
        <translation>99 % [ms]</translation>
    </message>
</context>
<context>
    <name>TUpdateCheck</name>
    <message>
        <source>Stáhnout nyní aktualizaci programu?</source>
        <translation>Download the program update now?</translation>
    </message>
    <message>
        <source>Aktualizace programu byla stažena - aktualizovat nyní?</source>
        <translation>The program update has been downloaded - update now?</translation>
    </message>
    <message>
        <source>Aktualizace programu byla stažena nezabezpečeným spojením (http), a proto nebude spuštěna. Stažený soubor: %1</source>
        <translation>The program update was downloaded over an insecure connection (http), so it will not be run. Downloaded file: %1</translation>
    </message>
</context>
<context>
    <name>TVAWTimeChart</name>
    <message>
        <source>Události</source>
        <translation>Events</translation>
    </message>
</context>
<context>
    <name>TZurListDocument</name>
    <message>
        <source>Seznam elektroměrů (*.zur);;Všechny soubory (*.*)</source>
        <translation>Meter list (*.zur);;All files (*.*)</translation>
    </message>
    <message>
        <source>Uložit seznam elektroměrů</source>
        <translation>Save meter list</translation>
    </message>
    <message>
        <source>Seznam elektroměrů</source>
        <translation>Meter list</translation>
    </message>
    <message>
        <source>Seznam (%1)</source>
        <translation>List (%1)</translation>
    </message>
    <message>
        <source>Seznam elektroměrů byl pozměněn. Chcete tyto změny uložit?</source>
        <translation>The meter list has been changed. Do you want to save the changes?</translation>
    </message>
    <message>
        <source>Otevřít seznam elektroměrů</source>
        <translation>Open meter list</translation>
    </message>
    <message>
        <source>Odstranit ze seznamu elektroměr &quot;%1&quot;?</source>
        <translation>Remove meter &quot;%1&quot; from the list?</translation>
    </message>
</context>
<context>
    <name>TZurListPanel</name>
    <message>
        <source>Připojit</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Odpojit</source>
        <translation>Disconnect</translation>
    </message>
</context>
<context>
    <name>VAWMeasure</name>
    <message>
        <source>Napětí</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>Proud</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Činný výkon</source>
        <translation>Active power</translation>
    </message>
    <message>
        <source>Jalový výkon</source>
        <translation>Reactive power</translation>
    </message>
    <message>
        <source>Zdánlivý výkon</source>
        <translation>Apparent power</translation>
    </message>
    <message>
        <source>Celkový výkon</source>
        <translation>Total power</translation>
    </message>
    <message>
        <source>Účiník</source>
        <translation>Power factor</translation>
    </message>
    <message>
        <source>THD - napětí</source>
        <translation>THD - voltage</translation>
    </message>
    <message>
        <source>THD - proud</source>
        <translation>THD - current</translation>
    </message>
    <message>
        <source>Úhel U/I</source>
        <translation>Angle U/I</translation>
    </message>
    <message>
        <source>Úhel U/U1</source>
        <translation>Angle U/U1</translation>
    </message>
</context>
</TS>
