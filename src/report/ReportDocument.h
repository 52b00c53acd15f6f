#pragma once
// A report as texts and tables: what the PDF shows and the CSV lists, made
// once from the computed figures so that both carry the same numbers in the
// same formats (decimal comma, "d.m.yyyy hh:nn"). Charts take their data
// from the results kept alongside.
//
// Plain values; any thread.

#include "report/ReportCalc.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

enum TReportKind : uint8_t { rkEnergy, rkVoltage };

struct TReportTable
{
    QString Caption;
    QStringList Columns;
    std::vector<QStringList> Rows;
};

struct TReportMeterSection
{
    TReportIdentity Identity;
    QStringList Facts;                // "Název: hodnota" lines under the heading
    std::vector<TReportTable> Tables;
    QStringList Missing;              // one line per missing run / gap row; empty: none
    std::optional<TReportEnergyResult> Energy;
    std::optional<TReportVoltageResult> Voltage;
};

struct TReportDocument
{
    TReportKind Kind = rkEnergy;
    QString Title;
    QString PeriodText;
    QString MadeText; // when and by which program version
    std::optional<TReportTable> Summary; // several meters: one line each
    std::vector<TReportMeterSection> Meters;
    QStringList Notes; // how the figures were computed
};

QString ReportTimeText(int64_t ASecs);
QString ReportNumber(double AValue, int ADecimals);

TReportDocument BuildReportDocument(TReportKind AKind, const TReportPeriod &APeriod,
                                    const std::vector<TReportMeterData> &AMeters, const QString &AProgramVersion,
                                    const QDateTime &AMadeAt);

// Every table of the document as CSV (";" separated, decimal comma, UTF-8):
// a line naming the table, its header, its rows; facts and missing data as
// two-column lines. Written through a temporary file, so a failure leaves
// no half file. False with AError set on failure.
bool WriteReportCsv(const TReportDocument &ADoc, const QString &APath, QString *AError);

// "Elektroměr SERIAL – description", the heading of a meter's section.
QString ReportMeterHeading(const TReportIdentity &AId);
