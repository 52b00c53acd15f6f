#pragma once
// The verbs of rovav-cli. Each verb lives in its own Cli<Verb>.cpp file and is
// listed once in the table of main.cpp.

#include <QStringList>

namespace cli {

// Exit codes shared by every verb.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;  // bad command line; message on stderr
constexpr int kExitFailed = 3; // the answer or the operation carries an error; output still printed

// AArgs: every command-line argument except the program name and the verb itself.
using TCliVerbProc = int (*)(const QStringList &AArgs);

struct TCliVerb
{
    const char *name;
    const char *synopsis; // one line for the usage text
    TCliVerbProc run;
};

// Prints "rovav-cli: <AMessage>" and the usage hint to stderr; returns kExitUsage.
int UsageError(const QString &AMessage);

} // namespace cli
