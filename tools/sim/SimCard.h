#pragma once
// Writes the SD-card folder of the simulated meter: the four profile data
// and index files and the five snapshot files, from the same model that
// answers online, so online and offline views of one meter agree.

#include <QString>

class TSimMeter;

// Creates ADir when needed and writes every file; throws std::runtime_error
// naming the file that could not be written.
void SimWriteCard(const TSimMeter &AMeter, const QString &ADir);
