<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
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
    <name>RTCLogic</name>
    <message>
        <source>&lt;neplatné hodnoty&gt;</source>
        <translation>&lt;invalid values&gt;</translation>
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
    <name>TVAWTimeChart</name>
    <message>
        <source>Události</source>
        <translation>Events</translation>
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
