// The NetCDF hydrograph file of a series of 10 000 realisations, made from the series' part
// file as a series, a manifest line and a merge make it:
// - BM_HydrographFileLevel/<case>/<level>: the file written at deflate level 1..9 (after the
//   byte shuffle) or 0 (no compression). Case 0 is the example (hydrographs of about 60 hours),
//   case 1 the storm of examples/LongTailCase.h with seed 49 (the longest hydrograph 86 808
//   hours, the median 25). The time is the writing's; file_MB is the file's size,
//   read_realisation_ms the longest realisation read whole and read_hour_ms hour 10 of every
//   realisation, each from the file opened afresh.
// - BM_HydrographFileAgainstNccopy/<case>: the file at the program's level against
//   `nccopy -d4 -s` of it (netcdf-bin; skipped without it): file_MB, nccopy_MB and ratio.
// Measure the levels with --benchmark_filter=Level and compare them with the chosen one
// (cli/HydrographLayout.h).
#include "LongTailCase.h"

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "cli/FormatsModule.h"
#include "cli/PartFile.h"
#include "cli/SeriesRun.h"

using namespace moravel;

namespace {

constexpr int kCount = 10000;

struct Case {
    QString project;
    std::uint64_t seed;
};

// The scratch folder, the cases' projects and their part files, made once.
class Cases {
public:
    Cases()
    {
        cases_[0] = {QStringLiteral(MORAVEL_EXAMPLES_DIR "/zlewnia.kpr"), 7};
        cases_[1] = {examples::WriteLongTailProject(dir_.path()), examples::kLongTailSeed};
        for (int c = 0; c < 2; ++c) {
            const QString out = dir_.filePath(QStringLiteral("part%1").arg(c));
            QProcess run;
            run.start(
                QStringLiteral(MORAVEL_RUN),
                {cases_[c].project, "--separator", ",", "--seed", QString::number(cases_[c].seed), "--series",
                 QString::number(kCount), "--first", "0", "--count", QString::number(kCount), "--out", out, "--quiet"});
            ok_ = ok_ && run.waitForFinished(-1) && run.exitCode() == 0;
            parts_[c] = out + "/hydrogramy.bin";
        }
    }
    bool Ok() const { return ok_; }
    const QString& Part(int c) const { return parts_[c]; }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    Case cases_[2];
    QString parts_[2];
    bool ok_ = true;
};

Cases& TheCases()
{
    static Cases cases;
    return cases;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The part's hydrographs into a NetCDF file at `level`; the seconds it took.
double WriteFile(const QString& part, const QString& path, int level)
{
    std::vector<std::unique_ptr<cli::SeriesPartReader>> parts;
    parts.push_back(cli::OpenPartFile(part));
    const model::SeriesResult series = cli::SummariesOfParts(parts);
    const auto start = std::chrono::steady_clock::now();
    const auto writer = cli::CreateHydrographFile(path, parts.front()->Identity(), parts.front()->Origin(),
                                                  {cli::LongestStored(parts), QStringLiteral("bench"), level});
    cli::CopyParts(parts, series, *writer);
    writer->Close();
    return Seconds(start);
}

double MegabytesOf(const QString& path)
{
    return static_cast<double>(QFileInfo(path).size()) / 1e6;
}

// The longest realisation read whole and hour 10 of every realisation, in milliseconds.
void ReadTimes(const QString& path, double& realisationMs, double& hourMs)
{
    int id = -1, var = 0, dims[2] = {};
    nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id);
    nc_inq_varid(id, "hydrograph_length", &var);
    std::vector<int> lengths(kCount);
    nc_get_var_int(id, var, lengths.data());
    nc_inq_varid(id, "discharge", &var);
    nc_inq_vardimid(id, var, dims);
    std::size_t hours = 0;
    nc_inq_dimlen(id, dims[1], &hours);
    nc_close(id);
    const std::size_t longest =
        static_cast<std::size_t>(std::max_element(lengths.begin(), lengths.end()) - lengths.begin());

    std::vector<float> values(std::max<std::size_t>(hours, kCount));
    auto start = std::chrono::steady_clock::now();
    nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id);
    const std::size_t rowAt[2] = {longest, 0}, row[2] = {1, hours};
    nc_get_vara_float(id, var, rowAt, row, values.data());
    nc_close(id);
    realisationMs = Seconds(start) * 1e3;
    start = std::chrono::steady_clock::now();
    nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id);
    const std::size_t hourAt[2] = {0, 9}, hour[2] = {static_cast<std::size_t>(kCount), 1};
    nc_get_vara_float(id, var, hourAt, hour, values.data());
    nc_close(id);
    hourMs = Seconds(start) * 1e3;
}

void BM_HydrographFileLevel(benchmark::State& state)
{
    Cases& cases = TheCases();
    if (!cases.Ok()) {
        state.SkipWithError("moravel-run failed");
        return;
    }
    const int c = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    const QString path = cases.File(QStringLiteral("level%1-%2.nc").arg(c).arg(level));
    for (auto _ : state)
        state.SetIterationTime(WriteFile(cases.Part(c), path, level));
    double realisationMs = 0, hourMs = 0;
    ReadTimes(path, realisationMs, hourMs);
    state.counters["file_MB"] = MegabytesOf(path);
    state.counters["read_realisation_ms"] = realisationMs;
    state.counters["read_hour_ms"] = hourMs;
}
BENCHMARK(BM_HydrographFileLevel)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_HydrographFileAgainstNccopy(benchmark::State& state)
{
    Cases& cases = TheCases();
    const QString nccopy = QStandardPaths::findExecutable(QStringLiteral("nccopy"));
    if (!cases.Ok() || nccopy.isEmpty()) {
        state.SkipWithError(nccopy.isEmpty() ? "nccopy not installed (netcdf-bin)" : "moravel-run failed");
        return;
    }
    const int c = static_cast<int>(state.range(0));
    const QString path = cases.File(QStringLiteral("program%1.nc").arg(c));
    const QString copy = cases.File(QStringLiteral("nccopy%1.nc").arg(c));
    for (auto _ : state) {
        state.SetIterationTime(WriteFile(cases.Part(c), path, cli::kHydrographDeflateLevel));
        QProcess run;
        run.start(nccopy, {"-d4", "-s", path, copy});
        if (!run.waitForFinished(-1) || run.exitCode() != 0)
            state.SkipWithError("nccopy failed");
    }
    state.counters["file_MB"] = MegabytesOf(path);
    state.counters["nccopy_MB"] = MegabytesOf(copy);
    state.counters["ratio"] = MegabytesOf(path) / MegabytesOf(copy);
}
BENCHMARK(BM_HydrographFileAgainstNccopy)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
