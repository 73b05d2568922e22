#pragma once
// A manifest's plan for a cluster: every line's series cut into shards, the shards of a batch
// spread over the tasks of one job array, and the files of the plan's folder that hold it.
//
// The plan's folder (moravel-run jobs writes it whole; task, gather and resume read it):
//   plan.txt            the data files' decimal separator, how a series is cut (shards=S or
//                       shard-size=M) and how an array is shaped (tasks=A or per-task=K)
//   zestawienie.csv     the manifest as planned: every line at its number, its project and
//                       storm absolute and its seed written (its own, else the derived one)
//   batch-B.txt         batch B: the array's size (tasks=, per-task=) and its shards, a row
//                       "line shard" each (the manifest line's number, the shard's index in
//                       its line); array task J computes rows J*per-task .. (J+1)*per-task-1
//   batch-B.jobs        the ids of the batch's array and merge, once submit.sh sent them
//   submit.sh, moravel-task.sbatch, moravel-gather.sbatch: the jobs of Slurm
//   shards/nnn-name/k   shard k of line nnn (realizacje.csv, hydrogramy.bin)
//   wynik/nnn-name      line nnn merged (realizacje.csv, pasmo.csv, hydrogramy.nc), the folder
//                       `moravel-run manifest` gives the line
//   logs/               the jobs' logs
#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cli/Manifest.h"

namespace moravel::cli {

// How a line's series is cut: into `shards` ranges of equal size (the last one the rest), or,
// with `shardSize` > 0, into ranges of `shardSize` realisations. A range that would start past
// the series is no shard: a series of N has at most N shards.
struct ShardingRule {
    std::int64_t shards = 1;
    std::int64_t shardSize = 0;
};

struct PlannedShard {
    int index = 0;  // in its line, from 0
    std::int64_t first = 0;
    std::int64_t count = 0;
};

// The number of shards of a series of `count` realisations, and shard `index` of them.
std::int64_t ShardCount(std::int64_t count, const ShardingRule& rule);
PlannedShard ShardOf(std::int64_t count, const ShardingRule& rule, int index);

// The most shards a plan holds: each is a folder of two files on a shared disk, and a row of
// the batch that computes it.
inline constexpr std::int64_t kMaxPlanShards = 1000000;

// A job array over `work` shards: `tasks` tasks, each taking `perTask` shards in turn (the
// last one the rest). Asked for by the task count (`tasks` > 0, else kMaxArrayTasks: as many
// tasks as shards up to that) or by the shards a task (`perTask` > 0); either way no task is
// left empty. No work, no tasks.
struct ArrayShape {
    std::int64_t tasks = 0;
    std::int64_t perTask = 0;
};
ArrayShape ShapeArray(std::int64_t work, std::int64_t tasks, std::int64_t perTask);

struct Plan {
    QString folder;  // absolute
    QChar separator = QLatin1Char(',');
    ShardingRule rule;
    std::int64_t tasks = 0;    // asked for (0: not)
    std::int64_t perTask = 0;  // asked for (0: not)
    std::vector<ManifestLine> lines;

    QString File(const QString& name) const;
    QString ManifestPath() const;
    QString BatchPath(int batch) const;
    QString ShardFolder(const ManifestLine& line, int index) const;
    QString ResultFolder(const ManifestLine& line) const;
    const ManifestLine* Line(int number) const;  // nullptr: no such line
};

inline const QString kPlanFileName = QStringLiteral("plan.txt");
inline const QString kPlanManifestName = QStringLiteral("zestawienie.csv");

// plan.txt of `plan`, under a comment naming the manifest it was made of and the master seed
// (none when every line has a seed of its own).
QByteArray PlanText(const Plan& plan, const QString& manifest, std::optional<std::uint64_t> masterSeed);

// The plan in `folder`: plan.txt and the manifest as planned. Throws moravel::Error naming the
// file and its line.
Plan ReadPlan(const QString& folder);

// A batch: the array's shape and the shards, (line number, shard index) each, in order.
struct Batch {
    ArrayShape shape;
    std::vector<std::pair<int, int>> shards;
};

QByteArray BatchText(int number, const Batch& batch);

// Batch `number` of `plan`, every shard checked to be one of the plan's. Throws moravel::Error
// naming the file and its line.
Batch ReadBatch(const Plan& plan, int number);

// The numbers of the batches in the plan's folder, rising.
std::vector<int> BatchNumbers(const Plan& plan);

}  // namespace moravel::cli
