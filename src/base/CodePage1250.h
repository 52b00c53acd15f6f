#pragma once
// Windows-1250, the code page of the files that the program writes and reads
// on Czech Windows: firmware packages, exported tables, and old settings and
// device lists. One fixed table, so the conversion does not depend on which
// code pages the Qt build happens to know. Plain functions, any thread.

#include <QByteArray>
#include <QString>

// Every byte has a character (the five unassigned ones map to the C1
// controls of the same number).
QString DecodeCP1250(const QByteArray &AText);
// Characters outside the code page become '?'.
QByteArray EncodeCP1250(const QString &AText);
