#pragma once
// The collector's state in the Prometheus text exposition format 0.0.4:
// one family per quantity in base units, labelled serial / caption (and
// phase where a quantity has one), then the collector-wide figures.
// Plain functions; the HTTP endpoint only hands out what they return.

#include "CollectorState.h"

#include <QByteArray>
#include <QString>

// A label value with backslash, double quote and line feed escaped.
QByteArray PromLabelValue(const QString &AValue);
// A sample value: shortest round-tripping decimal, NaN, +Inf, -Inf.
QByteArray PromSampleValue(double AValue);
// The whole exposition.
QByteArray FormatCollectorMetrics(const TCollectorState &AState);
