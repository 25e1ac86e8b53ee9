#pragma once

#include <QString>
#include <QStringList>

namespace chronodex::testing {

// What a run of chronodex-cli gave back.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

struct CliOptions {
    QString configFile;        // CHRONODEX_CONFIG: the installation settings file of the test
    QString workingDirectory;  // empty: the test's own
    bool cLocale = false;      // LC_ALL=C, for figures whose decimal separator follows the workstation
    QString inputFile;         // standard input; empty: none
};

// Runs the chronodex-cli of this build with `args` and waits up to a minute for it.
CliRun runCli(const QStringList& args, const CliOptions& options);

}  // namespace chronodex::testing
