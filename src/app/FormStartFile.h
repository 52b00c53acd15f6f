#pragma once
// Opens the file named on the viewer's command line in a shown main window:
// a device list as "Otevřít" would (the list is replaced only when the file
// reads as one), a firmware package on the FirmWare page, ready for an
// update. Refusals and unreadable files end in the window's error box.
// User-interface thread only.

#include "app/StartFile.h"

class TMainForm;

void OpenStartFile(TMainForm &AWindow, const TStartFile &AFile);
