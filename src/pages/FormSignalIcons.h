#pragma once
// The three signal icons of the live pages (info, upozornění, porucha),
// drawn by the program itself; used by the Status page's flag tree and
// legend and by the clock page's warning mark. UI thread only.

#include <QIcon>
#include <QPixmap>

enum TSignalIconKind : int
{
    sikInfo = 1,
    sikWarning = 2,
    sikError = 3
};

// An icon of the given kind at ASize device-independent pixels.
QPixmap SignalPixmap(TSignalIconKind AKind, int ASize, qreal ADevicePixelRatio = 1.0);
QIcon SignalIcon(TSignalIconKind AKind);
