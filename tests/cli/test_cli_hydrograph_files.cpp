// The hydrographs of a series as a program reading them meets them: the NetCDF file deflated
// and chunked by its hydrographs, with every value of every realisation (the fill value after
// each hydrograph's end), and the long CSV table with the same values; the tables of a merge
// and of a manifest line are the series' own; the file's size against nccopy's, and the sizes
// the README quotes. The storm is examples/LongTailCase.h: responses thousands of hours long
// in a few realisations and, with seed 69, realisation 2703 failing (its response would
// outlast a million hours).
#include <gtest/gtest.h>

#include <netcdf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "LongTailCase.h"
#include "cli/HydrographLayout.h"
#include "files/ProjectInputs.h"
#include "model/Series.h"
#include "text/NumText.h"

namespace moravel::cli::testing {
namespace {

constexpr std::uint64_t kSeed = 69;
// The first 2700 realisations: realisation 2703 of this series runs 2,6 million hours, which a
// test file need not hold.
constexpr int kCount = 2700;

// A NetCDF file read through the library.
class Nc {
public:
    explicit Nc(const QString& path)
    {
        EXPECT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id_), NC_NOERR) << path.toStdString();
    }
    ~Nc() { nc_close(id_); }
    Nc(const Nc&) = delete;
    Nc& operator=(const Nc&) = delete;
    std::size_t Dim(const char* name) const
    {
        int d = 0;
        std::size_t n = 0;
        EXPECT_EQ(nc_inq_dimid(id_, name, &d), NC_NOERR) << name;
        nc_inq_dimlen(id_, d, &n);
        return n;
    }
    int Var(const char* name) const
    {
        int v = -1;
        EXPECT_EQ(nc_inq_varid(id_, name, &v), NC_NOERR) << name;
        return v;
    }
    std::vector<int> Ints(const char* name) const
    {
        int v = Var(name), dim = 0;
        nc_inq_vardimid(id_, v, &dim);
        std::size_t n = 0;
        nc_inq_dimlen(id_, dim, &n);
        std::vector<int> values(n);
        EXPECT_EQ(nc_get_var_int(id_, v, values.data()), NC_NOERR) << name;
        return values;
    }
    // Realisations [r0, r0 + n), every hour, row by row.
    std::vector<float> Rows(std::size_t r0, std::size_t n) const
    {
        const std::size_t hours = Dim("time");
        std::vector<float> values(n * hours);
        const std::size_t start[2] = {r0, 0}, count[2] = {n, hours};
        EXPECT_EQ(nc_get_vara_float(id_, Var("discharge"), start, count, values.data()), NC_NOERR);
        return values;
    }
    int id() const { return id_; }

private:
    int id_ = -1;
};

QString ShortestText(float v)
{
    char buffer[32];
    return QString::fromLatin1(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer);
}

// The series of the long-tail storm, run once for the suite, with its NetCDF file and its long
// table.
class LongTailFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        project = new QString(examples::WriteLongTailProject(dir->path()));
        const CliResult r = RunCli({*project, "--separator", ",", "--seed", QString::number(kSeed), "--series",
                                    QString::number(kCount), "--out", Path("s.csv"), "--hydrographs", Path("h.nc"),
                                    "--hydrographs-csv", Path("h.csv"), "--quiet"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete dir;
    }
    static QString Path(const QString& name) { return dir->filePath(name); }
    static CliResult Shard(const QString& folder, int first, int count)
    {
        return RunCli({*project, "--separator", ",", "--seed", QString::number(kSeed), "--series",
                       QString::number(kCount), "--first", QString::number(first), "--count", QString::number(count),
                       "--out", folder, "--quiet"});
    }
    static QTemporaryDir* dir;
    static QString* project;
};
QTemporaryDir* LongTailFiles::dir = nullptr;
QString* LongTailFiles::project = nullptr;

// Every hour of every realisation in both files: the computed realisations' discharge (as the
// computation gives it, for a few recomputed here), the fill value after each hydrograph's end,
// the table exact and for scripts (no byte-order mark, CR LF, '.').
TEST_F(LongTailFiles, HoldEveryValueOfEveryRealisation)
{
    const Nc nc(Path("h.nc"));
    ASSERT_EQ(nc.Dim("realisation"), static_cast<std::size_t>(kCount));
    const std::vector<int> lengths = nc.Ints("hydrograph_length");
    const std::vector<int> numbers = nc.Ints("realisation");
    const std::vector<int> times = nc.Ints("time");
    const std::size_t hours = times.size();
    ASSERT_EQ(static_cast<int>(hours), *std::max_element(lengths.begin(), lengths.end()));
    ASSERT_GT(hours, 2 * std::size_t(1024));  // the time axis in more than one chunk
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(numbers[static_cast<std::size_t>(i)], i);
    for (std::size_t t = 0; t < hours; ++t)
        ASSERT_EQ(times[t], static_cast<int>(t + 1));

    const QByteArray table = FileBytes(Path("h.csv"));
    const QByteArray header = "realisation,hour,discharge\r\n";
    ASSERT_TRUE(table.startsWith(header));
    const QList<QByteArray> lines = table.mid(header.size()).split('\n');
    ASSERT_TRUE(lines.back().isEmpty());
    std::size_t line = 0, rows = 0;
    constexpr std::size_t kBlock = 256;
    for (std::size_t r0 = 0; r0 < static_cast<std::size_t>(kCount); r0 += kBlock) {
        const std::size_t n = std::min(kBlock, kCount - r0);
        const std::vector<float> discharge = nc.Rows(r0, n);
        for (std::size_t r = 0; r < n; ++r) {
            const std::size_t i = r0 + r;
            const float* row = discharge.data() + r * hours;
            for (std::size_t h = 0; h < hours; ++h) {
                if (h >= static_cast<std::size_t>(lengths[i])) {
                    ASSERT_EQ(row[h], NC_FILL_FLOAT) << i << ' ' << h;
                    continue;
                }
                ASSERT_LT(line, lines.size());
                const QByteArray& text = lines[line++];
                ASSERT_TRUE(text.endsWith('\r')) << line;
                const QList<QByteArray> fields = text.chopped(1).split(',');
                ASSERT_EQ(fields.size(), 3) << line;
                ASSERT_EQ(fields[0].toLongLong(), static_cast<long long>(i)) << line;
                ASSERT_EQ(fields[1].toLongLong(), static_cast<long long>(h + 1)) << line;
                ASSERT_EQ(QString::fromLatin1(fields[2]), ShortestText(row[h])) << line;
                ++rows;
            }
        }
    }
    EXPECT_EQ(line, lines.size() - 1);
    EXPECT_GT(rows, std::size_t(kCount) * 20);

    // The longest realisation and the first, as the computation gives them.
    const model::ComputationInputs inputs = files::ProjectComputationInputs(*project, u',', [] {});
    model::RealisationWorkspace work;
    const std::size_t longest =
        static_cast<std::size_t>(std::max_element(lengths.begin(), lengths.end()) - lengths.begin());
    for (std::size_t k : {std::size_t(0), longest}) {
        SCOPED_TRACE(k);
        model::SubstreamSource random(kSeed, k);
        const model::RealisationResult r = model::RunRealisation(inputs, random, work);
        const std::vector<float> row = nc.Rows(k, 1);
        ASSERT_EQ(r.length, lengths[k]);
        EXPECT_TRUE(std::equal(r.ordinates + 1, r.ordinates + 1 + r.length, row.begin()));
    }
}

// Every variable shuffled and deflated at the program's level; the discharge in chunks of 1024
// hours (the time axis is longer) and at most 2^18 values, and in the example's file, whose
// hydrographs are short, of whole hydrographs: a realisation is one chunk.
TEST_F(LongTailFiles, AreDeflatedInChunksOfWholeHydrographs)
{
    const CliResult example =
        RunCli({QStringLiteral(MORAVEL_EXAMPLES_DIR "/zlewnia.kpr"), "--separator", ",", "--seed", "7", "--series",
                "300", "--out", Path("zs.csv"), "--hydrographs", Path("z.nc"), "--quiet"});
    ASSERT_EQ(example.exitCode, 0) << example.err.toStdString();
    const struct {
        QString path;
        std::size_t realisationsPerChunk, hoursPerChunk;
    } files[] = {
        {Path("h.nc"), 256, 1024},
        {Path("z.nc"), 300, Nc(Path("z.nc")).Dim("time")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        const Nc nc(f.path);
        int variables = 0;
        nc_inq_nvars(nc.id(), &variables);
        EXPECT_EQ(variables, 8);
        for (int v = 0; v < variables; ++v) {
            int shuffle = 0, deflate = 0, level = 0;
            ASSERT_EQ(nc_inq_var_deflate(nc.id(), v, &shuffle, &deflate, &level), NC_NOERR);
            EXPECT_EQ(shuffle, 1) << v;
            EXPECT_EQ(deflate, 1) << v;
            EXPECT_EQ(level, kHydrographDeflateLevel) << v;
        }
        int storage = 0;
        std::size_t chunks[2] = {};
        ASSERT_EQ(nc_inq_var_chunking(nc.id(), nc.Var("discharge"), &storage, chunks), NC_NOERR);
        EXPECT_EQ(storage, NC_CHUNKED);
        EXPECT_EQ(chunks[0], f.realisationsPerChunk);
        EXPECT_EQ(chunks[1], f.hoursPerChunk);
        EXPECT_LE(chunks[0] * chunks[1], std::size_t(1) << 18);
    }
}

// The file is no larger than twice what nccopy makes of the same data with deflate level 4 and
// the shuffle (netcdf-bin; scripts/install-deps installs it).
TEST_F(LongTailFiles, AreAtMostTwiceTheSizeOfNccopysCopy)
{
    const QString nccopy = QStandardPaths::findExecutable(QStringLiteral("nccopy"));
    if (nccopy.isEmpty())
        GTEST_SKIP() << "nccopy not installed (netcdf-bin; scripts/install-deps installs it)";
    QProcess copy;
    copy.start(nccopy, {"-d4", "-s", Path("h.nc"), Path("copy.nc")});
    ASSERT_TRUE(copy.waitForFinished(120000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    const qint64 size = QFileInfo(Path("h.nc")).size(), copied = QFileInfo(Path("copy.nc")).size();
    ASSERT_GT(copied, 0);
    EXPECT_LE(size, 2 * copied) << size << " against " << copied;
}

// A merge (partial merges of shards included) and a manifest line write the series' table
// byte for byte, each as hydrogramy.csv in its folder; a partial merge's table holds its range.
TEST_F(LongTailFiles, AMergeAndAManifestLineWriteTheSeriesTable)
{
    QTemporaryDir work;
    const int bounds[] = {0, 1200, 2500, kCount};
    for (int s = 0; s < 3; ++s) {
        const CliResult r = Shard(work.filePath(QString::number(s)), bounds[s], bounds[s + 1] - bounds[s]);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    const CliResult middle = RunCli({"merge", work.filePath("2"), work.filePath("1"), "--partial", "--hydrographs-csv",
                                     "--out", work.filePath("mid"), "--quiet"});
    ASSERT_EQ(middle.exitCode, 0) << middle.err.toStdString();
    const CliResult all = RunCli({"merge", work.filePath("mid"), work.filePath("0"), "--hydrographs-csv", "--out",
                                  work.filePath("all"), "--quiet"});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QByteArray series = FileBytes(Path("h.csv"));
    EXPECT_EQ(FileBytes(work.filePath("all/hydrogramy.csv")), series);
    const QByteArray mid = FileBytes(work.filePath("mid/hydrogramy.csv"));
    const qsizetype from = series.indexOf("\r\n1200,1,");
    ASSERT_GT(from, 0);
    EXPECT_EQ(mid, "realisation,hour,discharge" + series.mid(from));
    // Without the option a merge writes no table.
    ASSERT_EQ(RunCli({"merge", work.filePath("0"), work.filePath("1"), work.filePath("2"), "--out",
                      work.filePath("plain"), "--quiet"})
                  .exitCode,
              0);
    EXPECT_FALSE(QFileInfo::exists(work.filePath("plain/hydrogramy.csv")));

    ASSERT_TRUE(WriteFile(work.filePath("projekty.csv"),
                          QStringLiteral("%1,%2,%3\n").arg(*project).arg(kCount).arg(kSeed).toUtf8()));
    const CliResult manifest = RunCli({"manifest", work.filePath("projekty.csv"), "--separator", ",",
                                       "--hydrographs-csv", "--out", work.filePath("m"), "--quiet"});
    ASSERT_EQ(manifest.exitCode, 0) << manifest.err.toStdString();
    EXPECT_EQ(QDir(work.filePath("m/001-ogon")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"hydrogramy.csv", "hydrogramy.nc", "pasmo.csv", "realizacje.csv"}));
    EXPECT_EQ(FileBytes(work.filePath("m/001-ogon/hydrogramy.csv")), series);
}

// "n" with its thousands set apart by spaces, as the README writes numbers: 86 808.
QString Grouped(long long n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

// The sizes the README quotes, of 10 000 realisations of the example and of the long-tail
// storm, with the longest and the median hydrograph of the latter.
TEST(HydrographFileSizes, AreTheReadmes)
{
    QTemporaryDir dir;
    const QString longTail = examples::WriteLongTailProject(dir.path());
    QString sizes[2];
    std::vector<int> lengths;
    const QString projects[2] = {QStringLiteral(MORAVEL_EXAMPLES_DIR "/zlewnia.kpr"), longTail};
    const std::uint64_t seeds[2] = {7, examples::kLongTailSeed};
    for (int c = 0; c < 2; ++c) {
        const QString path = dir.filePath(QStringLiteral("h%1.nc").arg(c));
        const CliResult r = RunCli({projects[c], "--separator", ",", "--seed", QString::number(seeds[c]), "--series",
                                    "10000", "--out", dir.filePath("s.csv"), "--hydrographs", path, "--quiet"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        sizes[c] = text::FormatDecimals(static_cast<double>(QFileInfo(path).size()) / 1e6, 1, u',');
        lengths = Nc(path).Ints("hydrograph_length");
    }
    std::sort(lengths.begin(), lengths.end());
    QFile readme(QStringLiteral(MORAVEL_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    const QString sentence =
        QStringLiteral(
            "10 000 realizacji przykładu (ziarno 7) zajmuje w pliku %1 MB, a 10 000 realizacji burzy "
            "z `examples/LongTailCase.h` (ziarno 49; najdłuższy hydrogram %2 h, mediana %3 h) – %4 MB")
            .arg(sizes[0], Grouped(lengths.back()), QString::number(lengths[lengths.size() / 2]), sizes[1]);
    EXPECT_TRUE(text.contains(sentence)) << "README.md should say:\n  " << sentence.toStdString();
}

}  // namespace
}  // namespace moravel::cli::testing
