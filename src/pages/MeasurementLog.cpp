/*
 * Writes the CSV recording of the measurement history. StartLog replaces the file and writes the
 * header and one row per held entry in large blocks. After that, WriteLogRow appends each new
 * record as its own write and flush, and StopLog closes the file. Every row comes from FormatRow:
 * the decoded date and time, then 36 values formatted by the scale. All writing goes through
 * WriteChunk, which turns a short write or a failed flush into EMeasurementLogError. FLogStream is
 * the only state: a recording runs exactly while it is set.
 */
#include "pages/MeasurementLog.h"

#include "pages/MeasurementHistory.h"
#include "pages/VAWMeasure.h"

#include <QCoreApplication>

namespace {

// 38 columns, matching kFieldCount: two for date and time, then 36 values in the same order as the
// fields table in FormatRow.
const char kHeader[] =
    "d/m/yyyy;hh:mm:ss,000;UrmsA;UrmsB;UrmsC;IrmsA;IrmsB;IrmsC;IrmsN;PmeanA;PmeanB;PmeanC;PmeanT;"
    "QmeanA;QmeanB;QmeanC;QmeanT;SmeanA;SmeanB;SmeanC;SAmeanT;PFmeanA;PFmeanB;PFmeanC;PFmeanT;"
    "THDUA;THDUB;THDUC;THDIA;THDIB;THDIC;PangleA;PangleB;PangleC;UangleB;UangleC;Freq;Temp";

// Everything outside 7-bit ASCII becomes "?".
void AppendAscii(QByteArray &AOut, const QString &AText)
{
    // Works per UTF-16 unit, so a character outside the basic plane becomes two "?".
    for (QChar c : AText)
        AOut.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
}

// Pads with zeros on the left and never cuts, so a value wider than AWidth keeps all its digits; 7
// at width 2 gives "07", and at width 1 gives "7".
void AppendNumber(QByteArray &AOut, int AValue, int AWidth)
{
    AOut.append(QByteArray::number(AValue).rightJustified(AWidth, '0'));
}

} // namespace

TMeasurementLog::~TMeasurementLog() { StopLog(); }

QByteArray TMeasurementLog::HeaderLine() { return QByteArray(kHeader); }

// Day and month are unpadded, the year is padded to 4 digits, hour, minute and second to 2, and
// milliseconds to 3; a time of 9.042 s gives "09" and then ",042".
QByteArray TMeasurementLog::FormatRow(const TVAWScale &AScale, const TDUR207_measurement_values &AData, TDateTime ADT)
{
    const TDateTimeParts t = DecodeDateTime(ADT);
    QByteArray row;
    row.reserve(40 + kFieldCount * 10);
    AppendNumber(row, t.day, 1);
    row.append(char(DUR207Format::kDateSeparator.unicode()));
    AppendNumber(row, t.month, 1);
    row.append(char(DUR207Format::kDateSeparator.unicode()));
    AppendNumber(row, t.year, 4);
    row.append(';');
    AppendNumber(row, t.hour, 2);
    row.append(char(DUR207Format::kTimeSeparator.unicode()));
    AppendNumber(row, t.minute, 2);
    row.append(char(DUR207Format::kTimeSeparator.unicode()));
    AppendNumber(row, t.second, 2);
    row.append(',');
    AppendNumber(row, t.msec, 3);

    // Pairs each value with the measure index whose scale and unit format it; the order must
    // follow kHeader after its two time columns.
    const struct
    {
        int Index;
        float Value;
    } fields[kFieldCount - 2] = {
        {miVoltage, AData.UrmsA},       {miVoltage, AData.UrmsB},       {miVoltage, AData.UrmsC},
        {miCurrent, AData.IrmsA},       {miCurrent, AData.IrmsB},       {miCurrent, AData.IrmsC},
        {miCurrent, AData.IrmsN},       {miPowerActive, AData.PmeanA},  {miPowerActive, AData.PmeanB},
        {miPowerActive, AData.PmeanC},  {miPowerActive, AData.PmeanT},  {miPowerReactive, AData.QmeanA},
        {miPowerReactive, AData.QmeanB}, {miPowerReactive, AData.QmeanC}, {miPowerReactive, AData.QmeanT},
        {miPowerApparent, AData.SmeanA}, {miPowerApparent, AData.SmeanB}, {miPowerApparent, AData.SmeanC},
        {miPowerApparent, AData.SAmeanT}, {miPowerFactor, AData.PFmeanA}, {miPowerFactor, AData.PFmeanB},
        {miPowerFactor, AData.PFmeanC}, {miPowerFactor, AData.PFmeanT}, {miTHD, AData.THDUA},
        {miTHD, AData.THDUB},           {miTHD, AData.THDUC},           {miTHD, AData.THDIA},
        {miTHD, AData.THDIB},           {miTHD, AData.THDIC},           {miAngle, AData.PAngleA},
        {miAngle, AData.PAngleB},       {miAngle, AData.PAngleC},       {miAngle, AData.UAngleB},
        {miAngle, AData.UAngleC},       {miFrequency, AData.Freq},      {miTemperature, AData.Temp},
    };
    for (const auto &f : fields) {
        row.append(';');
        // A scaled text with any character outside 7-bit ASCII keeps its place in the row, with
        // that character written as "?".
        AppendAscii(row, AScale.FormatMeasure(f.Index, true, f.Value));
    }
    row.append("\r\n");
    return row;
}

void TMeasurementLog::WriteChunk(const QByteArray &AChunk)
{
    // The flush after every chunk is what hands each live row to the operating system at once.
    if (FLogStream->write(AChunk) != AChunk.size() || !FLogStream->flush())
        throw EMeasurementLogError(
            QCoreApplication::translate("MeasurementLog", "Chyba zápisu do souboru \"%1\": %2")
                .arg(FLogStream->fileName(), FLogStream->errorString()));
}

void TMeasurementLog::StartLog(const QString &AFileName, const TMeasurementHistory &AHistory,
                               const TVAWScale &AScale)
{
    // Closes any earlier recording first, so it also ends when the new file cannot be opened.
    StopLog();
    // Kept local until the open succeeds, so FLogStream stays null on failure and IsActive reports
    // no recording.
    auto file = std::make_unique<QFile>(AFileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EMeasurementLogError(
            QCoreApplication::translate("MeasurementLog", "Nelze vytvořit soubor \"%1\": %2")
                .arg(AFileName, file->errorString()));
    FLogStream = std::move(file);
    try {
        // The backlog goes out in blocks: one flush per row would cost a
        // system call for each of up to 50000 rows.
        QByteArray chunk;
        const int count = AHistory.ValuesCount();
        for (int i = 0; i < count; ++i) {
            // The header goes in only with the first row; an empty history writes nothing, and
            // WriteLogRow then adds the header because the file position is still 0.
            if (i == 0)
                chunk = HeaderLine() + "\r\n";
            const TMeasurementValues &e = AHistory.At(i);
            chunk += FormatRow(AScale, e.data, e.dt);
            // Sends a block once it reaches 256 KiB instead of once per row.
            if (chunk.size() >= 256 * 1024) {
                WriteChunk(chunk);
                chunk.clear();
            }
        }
        if (!chunk.isEmpty())
            WriteChunk(chunk);
    } catch (...) {
        // Any failure while writing the backlog ends the recording; the partly written file is
        // closed, not removed.
        StopLog();
        throw;
    }
}

void TMeasurementLog::WriteLogRow(const TDUR207_measurement_values &AData, TDateTime ADT, const TVAWScale &AScale)
{
    if (!FLogStream)
        return;
    QByteArray row = FormatRow(AScale, AData, ADT);
    // Position 0 means nothing has been written yet, as after StartLog with an empty history.
    if (FLogStream->pos() == 0)
        row.prepend(HeaderLine() + "\r\n");
    WriteChunk(row);
}

void TMeasurementLog::StopLog()
{
    if (!FLogStream)
        return;
    // FLogStream is null before close runs, and the file object is destroyed when this local
    // pointer goes out of scope.
    std::unique_ptr<QFile> file = std::move(FLogStream);
    file->close();
}
