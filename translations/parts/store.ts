<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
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
    <name>TProfileChart</name>
    <message>
        <source>Archiv nemá údaje od %1 do %2</source>
        <translation>The archive has no data from %1 to %2</translation>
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
</TS>
