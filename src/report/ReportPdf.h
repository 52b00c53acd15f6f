#pragma once
// The report as an A4 PDF painted with Qt's own PDF writer: a header with
// the report, meter and period on every page, page numbers "Strana n z N",
// the facts, tables, charts (daily energy bars, the load curve with the
// demand peak marked, the voltage band with its ±10 % limits) and the
// missing-data list of each meter. Fonts are embedded by the writer.
//
// The charts are painted here with QPainter: the pages' charts are widget
// charts that cannot be drawn without a widget tree.
//
// Needs a QGuiApplication (fonts); any thread that owns one.

#include "report/ReportDocument.h"

#include <QString>

// Written through a temporary file: on failure no half PDF is left.
// False with AError set.
bool WriteReportPdf(const TReportDocument &ADoc, const QString &APath, QString *AError);
