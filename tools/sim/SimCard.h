#pragma once
// Writes the SD-card folder of the simulated meter: the four profile data
// and index files and the five snapshot files, from the same model that
// answers online, so online and offline views of one meter agree.

#include <QString>
#include <QStringList>

class TSimMeter;
struct TSimOptions;

// Creates ADir when needed and writes every file; throws std::runtime_error
// naming the file that could not be written.
void SimWriteCard(const TSimMeter &AMeter, const QString &ADir);

// The card folders of every meter of AOptions: ACardDir itself for one
// meter, ACardDir/SERIAL for each of several. Returns the folders written.
QStringList SimWriteCards(const TSimOptions &AOptions);
