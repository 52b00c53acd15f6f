#pragma once
// --monitor FILE: every frame the verb's client sends and receives, one line
// each as the viewer's traffic window exports them, then the per-unit
// statistics when the client goes.

#include <QString>

class TDUR207Client;

namespace cli {

// Attaches a frame monitor to AClient that writes to AFile; the writer is a
// child of the client and writes its last lines when the client is
// destroyed (after its worker has stopped). Returns the error text when the
// file cannot be written, empty on success.
QString AttachMonitorFile(TDUR207Client &AClient, const QString &AFile);

} // namespace cli
