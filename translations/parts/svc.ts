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
</TS>
