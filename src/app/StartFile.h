#pragma once
// The viewer's command line: one file to open at start, as the desktop hands
// it over when a device list (.zur) or a firmware package (.fwp) is opened
// with the program. Classified here without widgets; TMainForm's side is
// OpenStartFile (FormStartFile.h).

#include <QString>
#include <QStringList>

enum class TStartFileKind
{
    None,            // no file given
    DeviceList,      // ".zur": opened as the device list
    FirmwarePackage, // ".fwp": the FirmWare page with that package
    Refused          // Error says why
};

struct TStartFile
{
    TStartFileKind Kind = TStartFileKind::None;
    QString Path;  // absolute, for DeviceList and FirmwarePackage
    QString Error; // the error box's text, for Refused
};

// AArgs: the arguments after the program name (Qt's own options already
// taken out). A "file:" URL counts as its local path; the suffix decides the
// kind regardless of letter case.
TStartFile ParseStartArguments(const QStringList &AArgs);
