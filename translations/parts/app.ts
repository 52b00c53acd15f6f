<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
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
    <name>TProgramTab</name>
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
</TS>
