#pragma once
// The report as an A4 PDF painted with Qt's own PDF writer: a header with
// the report, meter and period on every page, page numbers "Strana n z N",
// the facts, tables, charts (daily energy bars, the load curve with the
// demand peak marked, the voltage band with its ±10 % limits) and the
// missing-data list of each meter. Fonts are embedded by the writer.
//
// The charts are painted here with QPainter on the pages' axis maths
// (ChartAxis: 1-2-5 value steps, tick texts, time ticks on whole hours, days
// or months): the pages' chart widgets themselves need a widget tree, which
// a PDF written by rovav-cli has not.
//
// Needs a QGuiApplication (fonts); any thread that owns one.

#include "report/ReportDocument.h"

#include <QString>

class QPagedPaintDevice;

// Written through a temporary file: on failure no half PDF is left.
// False with AError set.
bool WriteReportPdf(const TReportDocument &ADoc, const QString &APath, QString *AError);

// The same pages painted onto any paged device (the print preview's
// printer); the layout follows the device's page size and resolution.
// False when the device cannot be painted on.
bool PaintReport(const TReportDocument &ADoc, QPagedPaintDevice &ADevice);
