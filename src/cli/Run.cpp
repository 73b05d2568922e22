#include "cli/Run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Common.h"
#include "cli/ContentLines.h"
#include "cli/DesignRun.h"
#include "cli/Manifest.h"
#include "cli/FormatsModule.h"
#include "cli/HydrographCsv.h"
#include "cli/Jobs.h"
#include "cli/Output.h"
#include "cli/PartFile.h"
#include "cli/Progress.h"
#include "cli/ScratchParts.h"
#include "cli/SeriesRun.h"
#include "cli/VariantsFile.h"
#include "files/ProjectInputs.h"
#include "model/Series.h"
#include "model/Variants.h"
#include "report/Csv.h"
#include "report/SeriesExport.h"
#include "report/VariantsExport.h"
#include "text/NumText.h"
#include "text/Shown.h"

namespace moravel::cli {
namespace {

// ---- One realisation

int RunOne(const Arguments& a)
{
    const QString& project = a.operands.front();
    const model::ComputationInputs inputs = ReadInputs(project, DecimalSeparator(a), false);
    const std::uint64_t seed = SeedOf(a);
    model::RealisationWorkspace work;
    model::SubstreamSource random(seed, 0);
    model::RealisationResult r;
    try {
        r = model::RunRealisation(inputs, random, work);
    } catch (const Error& e) {
        throw DataError(project + QStringLiteral(": ") + e.text());
    }
    // The columns of the window's hydrograph table, every value as the exact single-precision
    // number (the window rounds its table to 4 decimals for reading).
    const QChar field = report::CsvFieldSeparator(kMachineDecimal);
    OutputFile out(a.out);
    QString text = report::CsvLine({QStringLiteral("Godzina"), QStringLiteral("Opad [mm]"),
                                    QStringLiteral("Opad efektywny [mm]"), QStringLiteral("Przepływ [m³/s]")},
                                   field);
    const int hours = inputs.parameters.HourCount;
    const auto value = [](float v) { return text::FormatShortestFloat(v, kMachineDecimal); };
    for (int t = 1; t <= std::max(hours, r.length); ++t) {
        const bool rain = t <= hours;
        text += report::CsvLine(
            {QString::number(t), rain && !inputs.directEffectiveRain ? value(inputs.rainfall[t - 1]) : QString(),
             rain ? value(work.state->EffectiveRain[t]) : QString(), t <= r.length ? value(r.ordinates[t]) : QString()},
            field);
    }
    out.Write(text.toUtf8());
    out.Commit();
    return kExitOk;
}

// ---- A series in one process

void WriteBand(OutputFile& file, const model::SeriesResult& result)
{
    const QByteArray bytes = report::SeriesBandCsv(result, kMachineDecimal).Text().toUtf8();
    if (file.Device().write(bytes) != bytes.size())
        throw OutputError(QStringLiteral("Nie można zapisać pasma"));
}

// Where a whole series computed in this process goes: its realisations table, and, when given,
// its hydrographs' long table, its band and its NetCDF file (the path its library writes).
struct SeriesOutputs {
    QIODevice* realisations = nullptr;
    QIODevice* hydrographsCsv = nullptr;
    OutputFile* band = nullptr;
    QString netcdf;
};

// The series `identity` into its outputs. The hydrographs the band and the NetCDF file need go
// to scratch parts first; once the series is done, the band is computed from them and the
// NetCDF file made from them, as a merge makes them from shards (its time axis the longest
// hydrograph, its history the command line `a`).
RangeOutcome RunWholeSeries(const model::ComputationInputs& inputs, const QString& project,
                            const RangeIdentity& identity, const SeriesOutputs& out, const Arguments& a)
{
    const PartOrigin origin{project, inputs};
    QTemporaryDir scratch;
    std::optional<ScratchParts> parts;
    if (out.band || !out.netcdf.isEmpty()) {
        if (!scratch.isValid())
            throw OutputError(QStringLiteral("Nie można utworzyć katalogu tymczasowego"));
        parts.emplace(scratch.path(), identity, origin);
    }
    std::optional<HydrographCsvWriter> table;
    if (out.hydrographsCsv)
        table.emplace(*out.hydrographsCsv, identity.first);

    SummaryStream summary(*out.realisations);
    summary.Header();
    WriterFan hydrographs({parts ? &*parts : nullptr, table ? &*table : nullptr});
    ProgressBar bar(identity.count, ProgressWanted(a.quiet));
    const RangeOutcome outcome = RunRange(inputs, identity.seed, identity.first, identity.count, &summary, &hydrographs,
                                          [&bar](std::int64_t done) { bar.Update(done); });
    hydrographs.Close();
    summary.Close();
    if (parts) {
        const std::vector<std::unique_ptr<SeriesPartReader>> readers = parts->Open();
        const model::SeriesResult series = out.band ? SeriesOfParts(readers) : SummariesOfParts(readers);
        if (out.band)
            WriteBand(*out.band, series);
        if (!out.netcdf.isEmpty()) {
            const std::unique_ptr<SeriesPartWriter> writer =
                CreateHydrographFile(out.netcdf, identity, origin, {LongestStored(readers), HistoryLine(a)});
            CopyParts(readers, series, *writer);
            writer->Close();
        }
    }
    return outcome;
}

int RunSeries(const Arguments& a)
{
    const QString& project = a.operands.front();
    const model::ComputationInputs inputs = ReadInputs(project, DecimalSeparator(a), true);
    const std::uint64_t seed = SeedOf(a);
    const std::int64_t n = *a.series;

    // Every output under a temporary name until the whole series is written.
    OutputFile summaryFile(a.out);
    SeriesOutputs out{&summaryFile.Device()};
    std::optional<OutputFile> bandFile;
    if (!a.band.isEmpty())
        out.band = &bandFile.emplace(a.band);
    std::optional<StagedFile> hydrographFile;
    if (!a.hydrographs.isEmpty())
        out.netcdf = hydrographFile.emplace(a.hydrographs).TemporaryPath();
    std::optional<OutputFile> tableFile;
    if (!a.hydrographsCsv.isEmpty())
        out.hydrographsCsv = &tableFile.emplace(a.hydrographsCsv).Device();

    const RangeOutcome outcome = RunWholeSeries(inputs, project, {seed, 0, n, n, InputsFingerprint(inputs)}, out, a);
    summaryFile.Commit();
    if (hydrographFile)
        hydrographFile->Commit();
    if (tableFile)
        tableFile->Commit();
    if (bandFile)
        bandFile->Commit();
    ReportFailures(outcome.failed, n, outcome.firstFailureIndex, outcome.firstFailure);
    return kExitOk;
}

// ---- A shard: a range of a series into a results folder

// Realisations [first, first + count) into the folder's table and part file, written by the
// program alone, so that a shard needs no library loaded to start.
int RunShard(const Arguments& a)
{
    CheckResultsFolder(a.out);
    const QString& project = a.operands.front();
    const model::ComputationInputs inputs = ReadInputs(project, DecimalSeparator(a), true);
    const RangeIdentity identity{*a.seed, *a.first, *a.count, *a.series, InputsFingerprint(inputs)};
    const RangeOutcome outcome = ShardIntoFolder(inputs, project, identity, a.out, a.quiet);
    ReportFailures(outcome.failed, identity.count, outcome.firstFailureIndex, outcome.firstFailure);
    return kExitOk;
}

int RunMerge(const Arguments& a)
{
    const model::SeriesResult result =
        MergeIntoFolder(a.operands, a.out, a.partial, {HistoryLine(a), a.hydrographsCsvInFolders});
    ReportFailures(result.failed, result.requested, result.firstFailureIndex, result.firstFailure);
    return kExitOk;
}

}  // namespace

RangeOutcome ShardIntoFolder(const model::ComputationInputs& inputs, const QString& project,
                             const RangeIdentity& identity, const QString& out, bool quiet)
{
    StagedFolder folder(out);
    OutputFile summaryFile(folder.File(kRealisationsFileName));
    SummaryStream summary(summaryFile.Device());
    summary.Header();
    const std::unique_ptr<SeriesPartWriter> writer =
        CreatePartFile(folder.File(kPartFileName), identity, {project, inputs});
    ProgressBar bar(identity.count, ProgressWanted(quiet));
    const RangeOutcome outcome = RunRange(inputs, identity.seed, identity.first, identity.count, &summary, writer.get(),
                                          [&bar](std::int64_t done) { bar.Update(done); });
    writer->Close();
    summary.Close();
    summaryFile.Commit();
    folder.Commit();
    return outcome;
}

// ---- Merge

// The parts, every one read and checked whole before anything is written; a whole series
// gets its table, band and hydrographs, a partial merge (--partial) the table and the
// hydrographs of its range, a part of a later merge; either gets the long table of the
// hydrographs when asked.
model::SeriesResult MergeIntoFolder(const QStringList& paths, const QString& out, bool partial,
                                    const MergeExtras& extras)
{
    CheckResultsFolder(out);
    const std::vector<std::unique_ptr<SeriesPartReader>> parts =
        OpenSeriesParts(paths, partial ? MergeCoverage::AnyRange : MergeCoverage::WholeSeries);
    const model::SeriesResult result = partial ? SummariesOfParts(parts) : SeriesOfParts(parts);
    const RangeIdentity& head = parts.front()->Identity();

    StagedFolder folder(out);
    OutputFile summaryFile(folder.File(kRealisationsFileName));
    SummaryStream summary(summaryFile.Device());
    summary.Header();
    for (std::size_t i = 0; i < result.realisations.size(); ++i)
        summary.Row(head.first + static_cast<std::int64_t>(i), result.realisations[i]);
    summary.Close();
    summaryFile.Commit();
    if (!partial) {
        OutputFile bandFile(folder.File(kBandFileName));
        WriteBand(bandFile, result);
        bandFile.Commit();
    }
    // The hydrographs of the range: the merged folder is a part of the series in turn.
    const RangeIdentity whole{result.seed, head.first, static_cast<std::int64_t>(result.realisations.size()),
                              head.series, head.fingerprint};
    const std::unique_ptr<SeriesPartWriter> writer = CreateHydrographFile(
        folder.File(kHydrographsFileName), whole, parts.front()->Origin(), {LongestStored(parts), extras.history});
    std::optional<OutputFile> tableFile;
    std::optional<HydrographCsvWriter> table;
    if (extras.hydrographsCsv) {
        tableFile.emplace(folder.File(kHydrographsCsvFileName));
        table.emplace(tableFile->Device(), whole.first);
    }
    WriterFan hydrographs({writer.get(), table ? &*table : nullptr});
    CopyParts(parts, result, hydrographs);
    hydrographs.Close();
    if (tableFile)
        tableFile->Commit();
    folder.Commit();
    return result;
}

namespace {

// ---- Manifest: many projects in one call

// Each line's series into a results folder of its own, OUT/NNN-projekt (NNN the line's
// number), OUT/NNN-projekt-opad for a line that names a storm: realizacje.csv, hydrogramy.nc
// and pasmo.csv. The first line that fails ends the call, with
// the manifest's line named; the folders of the lines before it stay.
int RunManifest(const Arguments& a)
{
    const QString& manifest = a.operands.front();
    const std::vector<ManifestLine> lines = ReadManifest(manifest);
    if (!QDir().mkpath(a.out))
        throw OutputError(QStringLiteral("Nie można utworzyć katalogu ") + a.out);
    const QChar separator = DecimalSeparator(a);
    for (const ManifestLine& line : lines) {
        const auto where = [&](const QString& text) { return AtLine(manifest, line.number, text); };
        try {
            const QString folderPath = QDir(a.out).filePath(ResultsFolderName(line));
            CheckResultsFolder(folderPath);
            const model::ComputationInputs inputs = ReadInputs(line.project, separator, true, line.rainfall);
            std::uint64_t seed = 0;
            if (line.seed) {
                seed = *line.seed;
            } else if (a.seed) {
                seed = DerivedSeed(*a.seed, line.key);
            } else {
                seed = model::ClockSeed();
                Say(where(QStringLiteral("ziarno %1").arg(seed)));
            }
            const RangeIdentity identity{seed, 0, line.count, line.count, InputsFingerprint(inputs)};
            StagedFolder folder(folderPath);
            OutputFile summaryFile(folder.File(kRealisationsFileName));
            OutputFile bandFile(folder.File(kBandFileName));
            SeriesOutputs out{&summaryFile.Device(), nullptr, &bandFile, folder.File(kHydrographsFileName)};
            std::optional<OutputFile> tableFile;
            if (a.hydrographsCsvInFolders)
                out.hydrographsCsv = &tableFile.emplace(folder.File(kHydrographsCsvFileName)).Device();
            const RangeOutcome outcome = RunWholeSeries(inputs, line.project, identity, out, a);
            summaryFile.Commit();
            bandFile.Commit();
            if (tableFile)
                tableFile->Commit();
            folder.Commit();
            ReportFailures(outcome.failed, line.count, outcome.firstFailureIndex, outcome.firstFailure);
        } catch (const OutputError& e) {
            throw OutputError(where(e.text()));
        } catch (const Error& e) {
            throw DataError(where(e.text()));
        }
    }
    return kExitOk;
}

// ---- Variants compared on common random numbers

// Every variant's project read and checked as the variants window adds it, then each variant's
// series with the same count and seed (realisation i of every variant draws from sub-stream
// (seed, i)), the paired differences against the first, and the window's comparison table.
int RunVariants(const Arguments& a)
{
    const std::vector<VariantLine> lines = ReadVariantsFile(a.variants);
    const QChar separator = DecimalSeparator(a);
    std::vector<model::ComputationInputs> inputs;
    for (const VariantLine& line : lines) {
        try {
            inputs.push_back(ReadInputs(line.project, separator, true));
        } catch (const Error& e) {
            throw DataError(AtLine(a.variants, line.number, e.text()));
        }
    }
    report::VariantsComparison c;
    c.seed = SeedOf(a);
    c.count = static_cast<int>(*a.count);
    c.rainfallDiffers = model::RainfallDiffers(inputs);
    for (const VariantLine& line : lines)
        c.names.push_back(line.name);

    TableOutputs outputs(a.out, a.xlsx);
    ProgressBar bar(static_cast<std::int64_t>(c.count) * static_cast<std::int64_t>(inputs.size()),
                    ProgressWanted(a.quiet));
    for (const model::ComputationInputs& in : inputs) {
        c.results.push_back(model::RunSeries(in, c.count, c.seed, model::SeriesWorkerCount()));
        bar.Update(static_cast<std::int64_t>(c.count) * static_cast<std::int64_t>(c.results.size()));
    }
    c.ComputeDifferences();

    outputs.Write(report::VariantsCsv(c, kMachineDecimal).Text().toUtf8(),
                  [&c](const QString& path) { WriteVariantsWorkbookFile(c, path); });
    for (std::size_t k = 0; k < c.results.size(); ++k) {
        const model::SeriesResult& r = c.results[k];
        ReportFailures(r.failed, r.requested, r.firstFailureIndex, c.names[k] + QStringLiteral(": ") + r.firstFailure);
    }
    if (c.rainfallDiffers)
        Say(QStringLiteral("Uwaga: warianty różnią się opadem – zmiany obejmują także skutek innego opadu."));
    return kExitOk;
}

int Dispatch(const Arguments& a)
{
    switch (a.command) {
        case Command::Help:
            std::fputs(UsageText().toUtf8().constData(), stdout);
            return kExitOk;
        case Command::Version:
            std::puts("moravel-run " MORAVEL_VERSION);
            return kExitOk;
        case Command::Merge:
            return RunMerge(a);
        case Command::Manifest:
            return RunManifest(a);
        case Command::Jobs:
            return RunJobs(a);
        case Command::Task:
            return RunTask(a);
        case Command::Gather:
            return RunGather(a);
        case Command::Resume:
            return RunResume(a);
        case Command::Variants:
            return RunVariants(a);
        case Command::Design:
            return RunDesign(a);
        case Command::Run:
            break;
    }
    if (a.IsShard())
        return RunShard(a);
    if (a.series)
        return RunSeries(a);
    return RunOne(a);
}

}  // namespace

int SayingErrors(const std::function<int()>& work, const std::function<QString(const QString&)>& place)
{
    const auto say = [&](const QString& text) { Say(place ? place(text) : text); };
    try {
        return work();
    } catch (const UsageError& e) {
        say(e.text());
        Say(QStringLiteral("moravel-run --help opisuje polecenia"));
        return kExitUsage;
    } catch (const OutputError& e) {
        say(e.text());
        return kExitOutputError;
    } catch (const MergeRefusal& e) {
        say(e.text());
        return kExitMergeRefused;
    } catch (const Error& e) {
        say(e.text());
        return kExitDataError;
    } catch (const std::bad_alloc&) {
        say(QStringLiteral("Brak pamięci"));
        return kExitDataError;
    }
}

int RunMain(const QStringList& arguments)
{
    return SayingErrors([&] { return Dispatch(ParseArguments(arguments)); });
}

}  // namespace moravel::cli
