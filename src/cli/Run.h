#pragma once
// moravel-run's commands on their arguments: the exit code of the program.
#include <QString>
#include <QStringList>

#include <functional>

#include "cli/SeriesRun.h"
#include "model/ComputationInputs.h"
#include "model/Series.h"

namespace moravel::cli {

// The exit codes (the manual page lists them).
enum ExitCode : int {
    kExitOk = 0,
    kExitDataError = 1,     // a project or data file that can't be read, inputs refused, a fault
    kExitUsage = 2,         // a command line that can't be run
    kExitOutputError = 3,   // an output that can't be written
    kExitMergeRefused = 4,  // shards that are not one series
};

// Runs the command of `arguments` (those after the program's name); messages go to standard
// error, prefixed "moravel-run: ".
int RunMain(const QStringList& arguments);

// Runs `work` and returns its exit code; an error it throws is said (its text placed by `place`,
// when given, e.g. after a manifest's line) and gives the exit code of its kind.
int SayingErrors(const std::function<int()>& work, const std::function<QString(const QString&)>& place = {});

// The two steps of a shard and a merge that the commands of a manifest's jobs run for each of
// its shards and projects.
// A shard: realisations of `identity` (its fingerprint that of `inputs`) computed into the results
// folder `out` (realizacje.csv, hydrogramy.bin), put in place whole.
RangeOutcome ShardIntoFolder(const model::ComputationInputs& inputs, const QString& project,
                             const RangeIdentity& identity, const QString& out, bool quiet);
// What a merge writes beside the merged files: the history line of its NetCDF file, and the
// long table of the hydrographs (hydrogramy.csv) when asked.
struct MergeExtras {
    QString history;
    bool hydrographsCsv = false;
};
// The parts at `paths` (a whole series, or with `partial` any contiguous range of one) merged
// into the results folder `out`; every part is read and checked before anything is written.
model::SeriesResult MergeIntoFolder(const QStringList& paths, const QString& out, bool partial,
                                    const MergeExtras& extras);

}  // namespace moravel::cli
