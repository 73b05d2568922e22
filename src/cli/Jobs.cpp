#include "cli/Jobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/Arguments.h"
#include "cli/Common.h"
#include "cli/ContentLines.h"
#include "cli/JobPlan.h"
#include "cli/Output.h"
#include "cli/Run.h"
#include "cli/SeriesRun.h"
#include "text/Shown.h"

namespace moravel::cli {
namespace {

// ---- The scripts of a plan's folder

// submit.sh: sends the newest batch; when that one was sent already, `moravel-run resume`
// makes the next one first. The jobs of an earlier batch still in the queue stop it: their
// shards are not done yet, and resume would take them for missing.
constexpr char kSubmitScript[] = R"sh(#!/bin/sh
# Sends the newest batch of the plan in this folder to Slurm: a job array whose task J
# computes its share of the batch's shards (moravel-run task), and a job that starts when the
# array has ended, however its tasks ended, and merges every project whose shards are all there
# into wynik/ (moravel-run gather). When the newest batch was sent already, moravel-run resume
# first lists the shards that are missing or failed and makes them the next batch.
#   sh submit.sh [sbatch options...]
# Prints the ids of the array and of the merge. Environment: MORAVEL_RUN, the program (by
# default the one that wrote the plan).
set -eu
dir=@DIR@
run=${MORAVEL_RUN:-@RUN@}
export MORAVEL_RUN="$run"
for f in "$dir"/batch-*.jobs; do
  [ -f "$f" ] || continue
  for id in $(cat "$f"); do
    if [ -n "$(squeue -h -o %i --jobs="$id" 2>/dev/null)" ]; then
      echo "submit.sh: zadanie $id ($(basename "$f")) jeszcze trwa; następną partię wyślij po jego końcu" >&2
      exit 1
    fi
  done
done
newest() {
  ls "$dir" | sed -n 's/^batch-\([0-9][0-9]*\)\.txt$/\1/p' | sort -n | tail -n 1
}
b=$(newest)
if [ -f "$dir/batch-$b.jobs" ]; then
  "$run" resume "$dir"
  b=$(newest)
  [ ! -f "$dir/batch-$b.jobs" ] || exit 0
fi
tasks=$(sed -n 's/^tasks=//p' "$dir/batch-$b.txt")
mkdir -p "$dir/logs"
# The logs' names as sbatch reads them: a '%' of the folder's name written '%%'.
logs=$(printf '%s' "$dir/logs" | sed 's/%/%%/g')
array=
after=
if [ "$tasks" -gt 0 ]; then
  array=$(sbatch --parsable --array=0-$((tasks - 1)) -o "$logs/batch-$b-task-%a.log" "$@" \
    "$dir/moravel-task.sbatch" "$b")
  array=${array%%;*}
  after=--dependency=afterany:$array
fi
gather=$(sbatch --parsable $after -o "$logs/batch-$b-gather.log" "$@" "$dir/moravel-gather.sbatch")
gather=${gather%%;*}
echo "$array $gather" >"$dir/batch-$b.jobs"
echo "$array $gather"
)sh";

constexpr char kTaskScript[] = R"sh(#!/bin/sh
# Task SLURM_ARRAY_TASK_ID of the job array of batch $1 of the plan in this folder: its shards,
# one after another (submit.sh sends it).
#SBATCH --job-name=moravel-task
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
run=${MORAVEL_RUN:-@RUN@}
exec "$run" task @DIR@ --batch "$1" --index "$SLURM_ARRAY_TASK_ID" --quiet
)sh";

constexpr char kGatherScript[] = R"sh(#!/bin/sh
# The merge of every project of the plan in this folder whose shards are all there, into
# wynik/nnn-name (submit.sh sends it after each batch's array).
#SBATCH --job-name=moravel-gather
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
run=${MORAVEL_RUN:-@RUN@}
exec "$run" gather @DIR@ --quiet
)sh";

// `text` as one word of the shell, whatever it holds.
QString ShellQuoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// This program, as the scripts call it unless MORAVEL_RUN names another.
QString ProgramPath()
{
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return path.isEmpty() ? QStringLiteral("moravel-run") : path;
}

QByteArray Script(const char* text, const QString& folder)
{
    return QString::fromUtf8(text)
        .replace(QStringLiteral("@DIR@"), ShellQuoted(folder))
        .replace(QStringLiteral("@RUN@"), ShellQuoted(ProgramPath()))
        .toUtf8();
}

void WriteWhole(const QString& path, const QByteArray& bytes)
{
    OutputFile file(path);
    if (file.Device().write(bytes) != bytes.size())
        CannotCreate(path);
    file.Commit();
}

// The command's own output: what it planned, what is left.
void Print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString ShardLabel(const PlannedShard& shard)
{
    return QStringLiteral("fragment %1 (indeksy %2..%3)")
        .arg(shard.index)
        .arg(shard.first)
        .arg(shard.first + shard.count - 1);
}

// A message about a shard of a line, after the plan's manifest and the line.
QString AtShard(const Plan& plan, const ManifestLine& line, const PlannedShard& shard, const QString& text)
{
    return AtLine(plan.ManifestPath(), line.number, ShardLabel(shard) + QStringLiteral(": ") + text);
}

// The shards of a batch as the plan numbers them: every shard of every line, in order.
Batch WholePlan(const Plan& plan)
{
    Batch batch;
    for (const ManifestLine& line : plan.lines)
        for (std::int64_t k = 0, n = ShardCount(line.count, plan.rule); k < n; ++k)
            batch.shards.emplace_back(line.number, static_cast<int>(k));
    batch.shape = ShapeArray(static_cast<std::int64_t>(batch.shards.size()), plan.tasks, plan.perTask);
    return batch;
}

// What is wrong with the shard's folder for the plan, empty for nothing: missing, unreadable or
// damaged, of another seed, range or series, or (when the project's data can be read,
// `fingerprint`) computed on other data or by another program.
QString ShardFault(const QString& folder, const ManifestLine& line, const PlannedShard& shard,
                   const std::optional<QString>& fingerprint)
{
    if (!QFileInfo::exists(folder))
        return QStringLiteral("brak");
    try {
        const std::unique_ptr<SeriesPartReader> part = OpenSeriesPart(folder);
        const RangeIdentity& id = part->Identity();
        if (id.seed != *line.seed || id.first != shard.first || id.count != shard.count || id.series != line.count)
            return QStringLiteral("z innego przebiegu (inne ziarno, zakres albo liczba realizacji serii)");
        if (fingerprint && id.fingerprint != *fingerprint)
            return QStringLiteral("policzony z innymi danymi projektu albo inną wersją programu");
        return QString();
    } catch (const Error& e) {
        return e.text();
    }
}

}  // namespace

int RunJobs(const Arguments& a)
{
    const QString manifest = QFileInfo(a.operands.front()).absoluteFilePath();
    Plan plan;
    plan.folder = QDir::cleanPath(QDir(a.out).absolutePath());
    plan.separator = DecimalSeparator(a);
    if (a.shardSize)
        plan.rule.shardSize = *a.shardSize;
    else
        plan.rule.shards = a.shards.value_or(1);
    plan.tasks = a.tasks.value_or(0);
    plan.perTask = a.perTask.value_or(0);
    plan.lines = ReadManifest(manifest);
    if (plan.lines.empty())
        throw DataError(text::Shown(manifest) + QStringLiteral(": zestawienie nie ma żadnego wiersza z projektem"));

    if (QFileInfo::exists(plan.File(kPlanFileName)))
        throw OutputError(QStringLiteral("W katalogu %1 jest już plan zestawienia: dokończ go (moravel-run resume, "
                                         "sh %1/submit.sh) albo podaj inny katalog")
                              .arg(text::Shown(plan.folder)));
    CheckResultsFolder(plan.folder);

    // Every line's seed written into the plan: its own, else derived from the master seed.
    std::optional<std::uint64_t> master = a.seed;
    for (ManifestLine& line : plan.lines)
        if (!line.seed) {
            if (!master)
                master = SeedOf(a);
            line.seed = DerivedSeed(*master, line.key);
        }

    std::int64_t work = 0;
    for (const ManifestLine& line : plan.lines)
        if ((work += ShardCount(line.count, plan.rule)) > kMaxPlanShards)
            throw UsageError(QStringLiteral("Plan miałby ponad %1 fragmentów: podaj mniej fragmentów serii (--shards) "
                                            "albo większe (--shard-size)")
                                 .arg(kMaxPlanShards));
    const Batch batch = WholePlan(plan);
    if (batch.shape.tasks > kMaxArrayTasks)
        throw UsageError(QStringLiteral("Przy --per-task %1 tablica miałaby %2 zadań, a może mieć najwyżej %3: "
                                        "podaj --per-task co najmniej %4")
                             .arg(plan.perTask)
                             .arg(batch.shape.tasks)
                             .arg(kMaxArrayTasks)
                             .arg((work + kMaxArrayTasks - 1) / kMaxArrayTasks));
    const QByteArray manifestText = ManifestText(plan.lines, manifest);
    if (!QDir().mkpath(QFileInfo(plan.folder).absolutePath()))
        throw OutputError(QStringLiteral("Nie można utworzyć katalogu ") + QFileInfo(plan.folder).absolutePath());
    StagedFolder folder(plan.folder);
    WriteWhole(folder.File(kPlanManifestName), manifestText);
    WriteWhole(folder.File(QFileInfo(plan.BatchPath(0)).fileName()), BatchText(0, batch));
    WriteWhole(folder.File(QStringLiteral("submit.sh")), Script(kSubmitScript, plan.folder));
    WriteWhole(folder.File(QStringLiteral("moravel-task.sbatch")), Script(kTaskScript, plan.folder));
    WriteWhole(folder.File(QStringLiteral("moravel-gather.sbatch")), Script(kGatherScript, plan.folder));
    WriteWhole(folder.File(kPlanFileName), PlanText(plan, manifest, master));
    folder.Commit();
    Print(QStringLiteral("Plan: projekty: %1, fragmenty: %2; partia 0: zadania tablicy: %3, fragmenty na zadanie: %4.\n"
                         "Wysłanie do Slurm: sh %5/submit.sh [opcje sbatch]\n")
              .arg(plan.lines.size())
              .arg(work)
              .arg(batch.shape.tasks)
              .arg(batch.shape.perTask)
              .arg(plan.folder));
    return kExitOk;
}

int RunTask(const Arguments& a)
{
    const Plan plan = ReadPlan(a.operands.front());
    if (*a.batch > 999999999)
        throw UsageError(QStringLiteral("Nie ma partii %1").arg(*a.batch));
    const Batch batch = ReadBatch(plan, static_cast<int>(*a.batch));
    if (*a.index >= batch.shape.tasks)
        throw UsageError(batch.shape.tasks == 0
                             ? QStringLiteral("Partia %1 nie ma zadań tablicy").arg(*a.batch)
                             : QStringLiteral("Zadania tablicy partii %1 mają numery 0..%2, a podano --index %3")
                                   .arg(*a.batch)
                                   .arg(batch.shape.tasks - 1)
                                   .arg(*a.index));
    const std::int64_t begin = *a.index * batch.shape.perTask;
    const std::int64_t end = std::min(begin + batch.shape.perTask, static_cast<std::int64_t>(batch.shards.size()));
    int code = kExitOk;
    // The inputs of the line of the shard before: a task's shards are mostly of few lines.
    const ManifestLine* read = nullptr;
    model::ComputationInputs inputs;
    for (std::int64_t i = begin; i < end; ++i) {
        const ManifestLine& line = *plan.Line(batch.shards[static_cast<std::size_t>(i)].first);
        const PlannedShard shard = ShardOf(line.count, plan.rule, batch.shards[static_cast<std::size_t>(i)].second);
        const int shardCode = SayingErrors(
            [&] {
                if (read != &line) {
                    read = nullptr;
                    inputs = ReadInputs(line.project, plan.separator, true, line.rainfall);
                    read = &line;
                }
                const QString out = plan.ShardFolder(line, shard.index);
                if (!QDir().mkpath(QFileInfo(out).absolutePath()))
                    throw OutputError(QStringLiteral("Nie można utworzyć katalogu ") + QFileInfo(out).absolutePath());
                const RangeIdentity identity{*line.seed, shard.first, shard.count, line.count,
                                             InputsFingerprint(inputs)};
                const RangeOutcome outcome = ShardIntoFolder(inputs, line.project, identity, out, a.quiet);
                const QString failures =
                    FailuresText(outcome.failed, shard.count, outcome.firstFailureIndex, outcome.firstFailure);
                if (!failures.isEmpty())
                    Say(AtShard(plan, line, shard, failures));
                return kExitOk;
            },
            [&](const QString& text) { return AtShard(plan, line, shard, text); });
        if (code == kExitOk)
            code = shardCode;
    }
    return code;
}

int RunGather(const Arguments& a)
{
    const Plan plan = ReadPlan(a.operands.front());
    int code = kExitOk;
    std::int64_t merged = 0, before = 0, left = 0;
    for (const ManifestLine& line : plan.lines) {
        const QString out = plan.ResultFolder(line);
        if (QFileInfo::exists(out)) {
            ++before;
            continue;
        }
        const std::int64_t count = ShardCount(line.count, plan.rule);
        QStringList paths, missing;
        for (int k = 0; k < count; ++k) {
            paths << plan.ShardFolder(line, k);
            if (!QFileInfo::exists(paths.back()))
                missing << QString::number(k);
        }
        const int lineCode = SayingErrors(
            [&] {
                if (!missing.isEmpty())
                    throw MergeRefusal(QStringLiteral("niepołączony: brak fragmentów nr %1 (z %2); moravel-run resume "
                                                      "je wskaże")
                                           .arg(missing.join(QStringLiteral(", ")))
                                           .arg(count));
                if (!QDir().mkpath(QFileInfo(out).absolutePath()))
                    throw OutputError(QStringLiteral("Nie można utworzyć katalogu ") + QFileInfo(out).absolutePath());
                const model::SeriesResult result =
                    MergeIntoFolder(paths, out, false, {HistoryLine(a), a.hydrographsCsvInFolders});
                const QString failures =
                    FailuresText(result.failed, result.requested, result.firstFailureIndex, result.firstFailure);
                if (!failures.isEmpty())
                    Say(AtLine(plan.ManifestPath(), line.number, failures));
                return kExitOk;
            },
            [&](const QString& text) { return AtLine(plan.ManifestPath(), line.number, text); });
        if (lineCode == kExitOk) {
            ++merged;
        } else {
            ++left;
            if (code == kExitOk)
                code = lineCode;
        }
    }
    if (left > 0)
        Say(QStringLiteral("projekty połączone teraz: %1, wcześniej: %2, niepołączone: %3")
                .arg(merged)
                .arg(before)
                .arg(left));
    return code;
}

int RunResume(const Arguments& a)
{
    const Plan plan = ReadPlan(a.operands.front());
    Batch batch;
    std::int64_t unmerged = 0, projects = 0;
    for (const ManifestLine& line : plan.lines) {
        if (QFileInfo::exists(plan.ResultFolder(line)))
            continue;
        ++unmerged;
        // The shards are checked against the project's present data: a shard computed before the
        // data were mended is computed again.
        std::optional<QString> fingerprint;
        try {
            fingerprint = InputsFingerprint(ReadInputs(line.project, plan.separator, true, line.rainfall));
        } catch (const Error& e) {
            Say(AtLine(plan.ManifestPath(), line.number,
                       WithHint(e.text(), QStringLiteral("Jego fragmenty sprawdzone bez danych projektu"))));
        }
        const std::size_t listed = batch.shards.size();
        for (std::int64_t k = 0, n = ShardCount(line.count, plan.rule); k < n; ++k) {
            const PlannedShard shard = ShardOf(line.count, plan.rule, static_cast<int>(k));
            const QString folder = plan.ShardFolder(line, shard.index);
            const QString fault = ShardFault(folder, line, shard, fingerprint);
            if (fault.isEmpty())
                continue;
            Print(QDir(plan.folder).relativeFilePath(folder) + QStringLiteral(" – wiersz %1, ").arg(line.number) +
                  ShardLabel(shard) + QStringLiteral(": ") + fault + QLatin1Char('\n'));
            batch.shards.emplace_back(line.number, shard.index);
        }
        if (batch.shards.size() > listed)
            ++projects;
    }
    if (unmerged == 0) {
        Print(QStringLiteral("Wszystkie projekty planu są policzone i połączone: %1\n")
                  .arg(plan.File(QStringLiteral("wynik"))));
        return kExitOk;
    }
    batch.shape = ShapeArray(static_cast<std::int64_t>(batch.shards.size()), plan.tasks, plan.perTask);
    const std::vector<int> numbers = BatchNumbers(plan);
    const int next = numbers.empty() ? 0 : numbers.back() + 1;
    WriteWhole(plan.BatchPath(next), BatchText(next, batch));
    Print(QStringLiteral("Partia %1: fragmenty do policzenia: %2 (projekty: %3), projekty do połączenia: %4; "
                         "wysłanie: sh %5/submit.sh [opcje sbatch]\n")
              .arg(next)
              .arg(batch.shards.size())
              .arg(projects)
              .arg(unmerged)
              .arg(plan.folder));
    return kExitOk;
}

}  // namespace moravel::cli
