#pragma once
// Widget-free rules of the main window: the port-state panel text, the
// window caption, the counting of repeated error texts and the enabled
// states of the main menu. The window feeds them its state and shows the
// results; tests check them directly.

#include <QString>

#include <cstdint>

namespace ShellText {
// Title of the program's message boxes.
QString AppTitle();
// The main window's caption while no meter is chosen.
QString Caption();
} // namespace ShellText

// The connection state as the panel and the caption see it.
struct TShellPortState
{
    bool OfflineMode = false;
    bool PortOpened = false;
    bool Pending = false;   // a port open or close has been asked for and not completed
    bool Connected = false;
    QString PortDesc;       // the active entry's port description
    QString DataFolder;     // the storage's data folder (offline mode)
    QString Archive;        // archive mode: "archive, meter" (empty otherwise)
};

// Panel 0: "ARCHIV (%s)" (archive mode), "OFFLINE (%s)", "PORT (%s) - OTEVŘEN", "PORT (%s) - OTEVÍRÁNÍ..."
// or "PORT UZAVŘEN", in this order of precedence.
QString PortStatusText(const TShellPortState &AState);

// The window caption for the meter description ADescription (empty: the
// fixed caption alone).
QString WindowCaption(const TShellPortState &AState, const QString &ADescription);

// Panel 1 text: every CR LF pair becomes one blank.
QString StatusBarText(const QString &AText);

// Counts a text that comes again and again in a row, so the status bar shows
// "%s (%dx)" instead of an unchanging line.
class TErrorCounter
{
public:
    // The text to show for this error.
    QString Next(const QString &AText);
    QString LastText() const { return FLastText; }
    int32_t Count() const { return FCount; }

private:
    QString FLastText;
    int32_t FCount = 0;
};

// Inputs and results of the main menu's enabling rules.
struct TMenuInputs
{
    bool Selected = false;  // the device list has a selected row
    bool Pending = false;   // a port open/close is pending
    bool PortOpened = false;
    bool Changed = false;   // the device list is changed
    bool OfflineMode = false;
    bool ArchiveMode = false;
};

struct TMenuStates
{
    bool Open = true;
    bool Save = false;
    bool SaveAs = true;
    bool CloseList = true;
    bool Connect = false;
    bool Disconnect = false;
    bool Add = true;
    bool Edit = false;
    bool Remove = false;
    bool OnlineChecked = true;
    bool OfflineChecked = false;
    bool ArchiveChecked = false;
    bool Quit = true;

    bool operator==(const TMenuStates &) const = default;
};

TMenuStates MenuStates(const TMenuInputs &AIn);
