// A manifest on a cluster without the cluster: the seeds of lines derived from a master seed,
// the plan's shards and job array, its tasks run one by one, a merge of what is there, resume
// listing what is missing, damaged or computed on other data, and the plan's results against
// the manifest run in one process. (tests/cli/slurm_cluster.sh sends the same plan to Slurm.)
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <cstdint>
#include <set>
#include <utility>

#include "CliProcess.h"
#include "cli/Arguments.h"
#include "cli/JobPlan.h"
#include "files/DataFiles.h"

namespace moravel::cli::testing {
namespace {

// The seed rule as the README states it, written out here on its own: FNV-1a (64 bits) of the
// key's UTF-8 bytes, XOR the master seed, then SplitMix64's first output from that state.
std::uint64_t ReadmeSeed(std::uint64_t master, const QString& key)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : key.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    std::uint64_t z = (master ^ h) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

QString ReadmeText()
{
    QFile f(QStringLiteral(MORAVEL_README));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll()).simplified();
}

// Every file under `folder`, by its path below it, with its bytes.
std::map<QString, QByteArray> Tree(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ComparableBytes(path);
    }
    return files;
}

class ManifestJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        for (const char* ext : {"kpr", "kwp", "kws", "kwx"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(MORAVEL_EXAMPLES_DIR "/zlewnia.") + ext,
                                    Path(QStringLiteral("zlewnia.") + ext)));
        WriteStorm({"0", "4,5", "18", "26,5", "9", "3", "0,5", "0"});
    }
    QString Path(const QString& name) const { return work.filePath(name); }
    void WriteStorm(const QStringList& hours)
    {
        files::RainfallRecord storm;
        storm.hours = hours;
        storm.hourCount = QString::number(hours.size());
        files::WriteRainfallFile(Path("burza.kwp"), storm);
    }
    CliResult Run(QStringList arguments) const
    {
        return RunCli(arguments << "--separator"
                                << ",");
    }
    // The plan's lines as "line shard" rows, as resume lists them.
    static std::set<std::pair<int, int>> Listed(const QByteArray& out)
    {
        std::set<std::pair<int, int>> rows;
        static const QRegularExpression row(QStringLiteral("– wiersz (\\d+), fragment (\\d+) "));
        for (const QRegularExpressionMatch& m : row.globalMatch(QString::fromUtf8(out)))
            rows.emplace(m.captured(1).toInt(), m.captured(2).toInt());
        return rows;
    }

    QTemporaryDir work;
};

// A line without a seed of its own gets the README's rule's seed of the master seed and its
// project as written; another line added before it changes none of its results, its own seed
// wins, and the same project written otherwise is another key.
TEST_F(ManifestJobs, LinesWithoutASeedDeriveItFromTheMasterSeedAndTheirProject)
{
    ASSERT_TRUE(QDir().mkpath(Path("dane ąę")));
    for (const char* ext : {"kpr", "kwp", "kws", "kwx"})
        ASSERT_TRUE(
            QFile::copy(Path(QStringLiteral("zlewnia.") + ext), Path(QStringLiteral("dane ąę/zlewnia.") + ext)));
    ASSERT_TRUE(
        WriteFile(Path("a.csv"), "zlewnia.kpr,20\n./zlewnia.kpr,20\ndane ąę/zlewnia.kpr,20\nzlewnia.kpr,20,7\n"));
    ASSERT_TRUE(WriteFile(Path("b.csv"), "projekt\n./inny.kpr,3\nzlewnia.kpr,20\n"));
    ASSERT_TRUE(QFile::copy(Path("zlewnia.kpr"), Path("inny.kpr")));
    ASSERT_EQ(Run({"manifest", Path("a.csv"), "--seed", "42", "--out", Path("a"), "--quiet"}).exitCode, 0);
    ASSERT_EQ(Run({"manifest", Path("b.csv"), "--seed", "42", "--out", Path("b"), "--quiet"}).exitCode, 0);

    // Each line's table is the series of its seed: derived by the rule, or its own.
    const struct {
        const char* folder;
        std::uint64_t seed;
    } lines[] = {{"a/001-zlewnia", ReadmeSeed(42, "zlewnia.kpr")},
                 {"a/002-zlewnia", ReadmeSeed(42, "./zlewnia.kpr")},
                 {"a/003-zlewnia", ReadmeSeed(42, "dane ąę/zlewnia.kpr")},
                 {"a/004-zlewnia", 7},
                 {"b/003-zlewnia", ReadmeSeed(42, "zlewnia.kpr")}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.folder);
        const QString series = Path(QStringLiteral("%1.csv").arg(line.seed));
        ASSERT_EQ(Run({Path("zlewnia.kpr"), "--series", "20", "--seed", QString::number(line.seed), "--out", series})
                      .exitCode,
                  0);
        EXPECT_EQ(FileBytes(Path(line.folder) + "/realizacje.csv"), FileBytes(series));
    }
    EXPECT_NE(FileBytes(Path("a/001-zlewnia/realizacje.csv")), FileBytes(Path("a/002-zlewnia/realizacje.csv")));

    // A plan writes the same seeds into its lines.
    ASSERT_EQ(Run({"jobs", Path("a.csv"), "--seed", "42", "--out", Path("plan")}).exitCode, 0);
    const QList<QByteArray> planned = FileBytes(Path("plan/zestawienie.csv")).split('\n');
    ASSERT_GE(planned.size(), 4);
    EXPECT_EQ(planned[0].split(',').value(2).toULongLong(), lines[0].seed);
    EXPECT_EQ(planned[2].split(',').value(2).toULongLong(), lines[2].seed);
    EXPECT_EQ(planned[3].split(',').value(2).toULongLong(), 7u);

    // The README's example of the rule.
    EXPECT_TRUE(ReadmeText().contains(
        QStringLiteral("wiersz `zlewnia.kpr,1000` dostaje ziarno %1").arg(ReadmeSeed(42, "zlewnia.kpr"))))
        << "README.md should give the seed " << ReadmeSeed(42, "zlewnia.kpr") << " of zlewnia.kpr under 42";
}

// A series is cut into shards of equal size, the last the rest; a job array takes as many tasks
// as shards up to Slurm's default bound, or the shards a task asked for, and leaves no task
// empty.
TEST(JobPlan, ShardsAndArrays)
{
    const struct {
        std::int64_t count;
        ShardingRule rule;
        std::vector<std::int64_t> sizes;
    } series[] = {
        {240, {4, 0}, {60, 60, 60, 60}},        {7, {3, 0}, {3, 3, 1}}, {2, {4, 0}, {1, 1}}, {1, {1, 0}, {1}},
        {1000, {1, 300}, {300, 300, 300, 100}},
    };
    for (const auto& s : series) {
        std::vector<std::int64_t> sizes;
        std::int64_t next = 0;
        for (int k = 0; k < ShardCount(s.count, s.rule); ++k) {
            const PlannedShard shard = ShardOf(s.count, s.rule, k);
            EXPECT_EQ(shard.first, next);
            next += shard.count;
            sizes.push_back(shard.count);
        }
        EXPECT_EQ(sizes, s.sizes) << s.count;
    }
    const struct {
        std::int64_t work, tasks, perTask;
        ArrayShape shape;
    } arrays[] = {
        {8000, 0, 0, {1000, 8}}, {8001, 0, 0, {889, 9}}, {85, 8, 0, {8, 11}},
        {10, 0, 3, {4, 3}},      {5, 1000, 0, {5, 1}},   {0, 8, 0, {0, 0}},
    };
    for (const auto& a : arrays) {
        const ArrayShape shape = ShapeArray(a.work, a.tasks, a.perTask);
        EXPECT_EQ(shape.tasks, a.shape.tasks) << a.work;
        EXPECT_EQ(shape.perTask, a.shape.perTask) << a.work;
    }
    // The README's bound and its example of 2000 projects.
    const QString readme = ReadmeText();
    EXPECT_TRUE(readme.contains(QStringLiteral("najwyżej %1 zadań").arg(kMaxArrayTasks)));
    const ArrayShape big = ShapeArray(2000 * ShardCount(100, {4, 0}), 0, 0);
    EXPECT_TRUE(readme.contains(QStringLiteral("2000 projektów po 4 fragmenty to %1 fragmentów: tablica %2 zadań po %3 "
                                               "fragmentów")
                                    .arg(2000 * ShardCount(100, {4, 0}))
                                    .arg(big.tasks)
                                    .arg(big.perTask)));
}

// 2000 projects of 4 shards each are one array within Slurm's default limits: 1000 tasks of 8
// shards; an array that would be larger is refused before anything is written.
TEST_F(ManifestJobs, TwoThousandProjectsAreOneArrayWithinSlurmsLimits)
{
    QByteArray manifest;
    for (int i = 0; i < 2000; ++i)
        manifest += "zlewnia.kpr,100\n";
    ASSERT_TRUE(WriteFile(Path("duzo.csv"), manifest));
    const CliResult r = Run({"jobs", Path("duzo.csv"), "--out", Path("plan"), "--shards", "4", "--seed", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(
        r.out.contains("projekty: 2000, fragmenty: 8000; partia 0: zadania tablicy: 1000, fragmenty na "
                       "zadanie: 8."))
        << r.out.toStdString();
    const CliResult over =
        Run({"jobs", Path("duzo.csv"), "--out", Path("plan2"), "--shards", "4", "--per-task", "7", "--seed", "1"});
    EXPECT_EQ(over.exitCode, 2);
    EXPECT_TRUE(
        over.err.contains("tablica miałaby 1143 zadań, a może mieć najwyżej 1000: podaj --per-task co "
                          "najmniej 8"))
        << over.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("plan2")));
}

// The tasks of a batch run one by one; a shard that fails leaves its task's later shards done;
// gather merges every project whose shards are all there and sound; resume lists the missing
// shards, a damaged one and those computed on data mended since, and writes them as the next
// batch, which completes the plan: every result the manifest's in one process, byte for byte.
TEST_F(ManifestJobs, TasksGatherAndResumeCompleteThePlan)
{
    // Lines 2..6: shards 3, 2, 3, 1 and 3; three tasks of four shards.
    ASSERT_TRUE(WriteFile(Path("projekty.csv"),
                          "projekt,realizacje,ziarno,opad\n"
                          "zlewnia.kpr,30\n"
                          "brak.kpr,4\n"
                          "zlewnia.kpr,30,,burza.kwp\n"
                          "zlewnia.kpr\n"
                          "zlewnia.kpr,10,5\n"));
    CliResult r =
        Run({"jobs", Path("projekty.csv"), "--out", Path("plan"), "--seed", "9", "--shards", "3", "--tasks", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(FileBytes(Path("plan/batch-0.txt")).split('\n').mid(2).join('\n'),
              "tasks=3\nper-task=4\n2 0\n2 1\n2 2\n3 0\n3 1\n4 0\n4 1\n4 2\n5 0\n6 0\n6 1\n6 2\n");

    // Task 1 starts with a shard of the missing project: its error names the line and the
    // shard, and the task's later shards are done.
    r = RunCli({"task", Path("plan"), "--batch", "0", "--index", "1", "--quiet"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(Path("plan/zestawienie.csv") + ", wiersz 3: fragment 1 (indeksy 2..3): " +
                               Path("brak.kpr") + ": Nie można otworzyć pliku"))
        << r.err.toStdString();
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(QFileInfo::exists(Path("plan/shards/004-zlewnia-burza/%1/hydrogramy.bin").arg(k))) << k;
    ASSERT_EQ(RunCli({"task", Path("plan"), "--batch", "0", "--index", "2", "--quiet"}).exitCode, 0);

    // Line 4's shard 1 damaged and its storm mended (so its other shards are of other data).
    QFile part(Path("plan/shards/004-zlewnia-burza/1/hydrogramy.bin"));
    ASSERT_TRUE(part.open(QIODevice::ReadWrite));
    ASSERT_TRUE(part.seek(30));
    char byte = 0;
    ASSERT_TRUE(part.getChar(&byte));
    ASSERT_TRUE(part.seek(30));
    ASSERT_TRUE(part.putChar(static_cast<char>(byte ^ 0x10)));
    part.close();
    WriteStorm({"0", "5", "18", "26,5", "9", "3", "0,5", "0"});

    // The merge takes lines 5 and 6 and names what it leaves.
    r = RunCli({"gather", Path("plan")});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains(", wiersz 2: niepołączony: brak fragmentów nr 0, 1, 2 (z 3)")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(", wiersz 4: Nie można odczytać pliku")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("projekty połączone teraz: 2, wcześniej: 0, niepołączone: 3")) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("plan/wynik/005-zlewnia/pasmo.csv")));
    EXPECT_TRUE(QFileInfo::exists(Path("plan/wynik/006-zlewnia/pasmo.csv")));

    r = RunCli({"resume", Path("plan")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::set<std::pair<int, int>> expected{{2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 2}};
    EXPECT_EQ(Listed(r.out), expected) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("shards/002-zlewnia/0 – wiersz 2, fragment 0 (indeksy 0..9): brak"));
    EXPECT_TRUE(
        r.out.contains("shards/004-zlewnia-burza/1 – wiersz 4, fragment 1 (indeksy 10..19): Nie można "
                       "odczytać pliku"));
    EXPECT_TRUE(
        r.out.contains("shards/004-zlewnia-burza/2 – wiersz 4, fragment 2 (indeksy 20..29): policzony z "
                       "innymi danymi projektu albo inną wersją programu"));
    EXPECT_TRUE(r.out.contains("Partia 1: fragmenty do policzenia: 8 (projekty: 3), projekty do połączenia: 3"));
    EXPECT_TRUE(r.err.contains(", wiersz 3: " + Path("brak.kpr") + ": Nie można otworzyć pliku"))
        << r.err.toStdString();
    EXPECT_EQ(FileBytes(Path("plan/batch-1.txt")).split('\n').mid(2).join('\n'),
              "tasks=3\nper-task=3\n2 0\n2 1\n2 2\n3 0\n3 1\n4 0\n4 1\n4 2\n");

    // The missing project made, batch 1 run: the plan is complete.
    ASSERT_TRUE(QFile::copy(Path("zlewnia.kpr"), Path("brak.kpr")));
    for (const char* index : {"0", "1", "2"})
        ASSERT_EQ(RunCli({"task", Path("plan"), "--batch", "1", "--index", index, "--quiet"}).exitCode, 0) << index;
    r = RunCli({"gather", Path("plan")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = RunCli({"resume", Path("plan")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("Wszystkie projekty planu są policzone i połączone")) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("plan/batch-2.txt")));

    // The manifest in one process: the plan's own lines, and the user's with the master seed.
    ASSERT_EQ(Run({"manifest", Path("plan/zestawienie.csv"), "--out", Path("one"), "--quiet"}).exitCode, 0);
    ASSERT_EQ(Run({"manifest", Path("projekty.csv"), "--seed", "9", "--out", Path("two"), "--quiet"}).exitCode, 0);
    const std::map<QString, QByteArray> merged = Tree(Path("plan/wynik"));
    EXPECT_EQ(merged.size(), 15u);
    EXPECT_TRUE(merged == Tree(Path("one")));
    EXPECT_TRUE(merged == Tree(Path("two")));
}

// What can't be planned or run is refused with its reason, before anything is written.
TEST_F(ManifestJobs, RefusesWhatItCannotPlanOrRun)
{
    ASSERT_TRUE(WriteFile(Path("p.csv"), "zlewnia.kpr,8\n"));
    ASSERT_EQ(Run({"jobs", Path("p.csv"), "--out", Path("plan"), "--seed", "1", "--shards", "2"}).exitCode, 0);
    ASSERT_TRUE(QDir().mkpath(Path("pelny")));
    ASSERT_TRUE(WriteFile(Path("pelny/x"), "x"));
    ASSERT_TRUE(QDir().mkpath(Path("a,b")));
    ASSERT_TRUE(QFile::copy(Path("p.csv"), Path("a,b/p.csv")));
    ASSERT_TRUE(QDir().mkpath(Path("zly")));
    ASSERT_TRUE(QFile::copy(Path("plan/zestawienie.csv"), Path("zly/zestawienie.csv")));
    ASSERT_TRUE(WriteFile(Path("zly/plan.txt"), "version=1\nseparator=,\nshards=2\nfragmenty=3\n"));
    ASSERT_TRUE(WriteFile(Path("plan/batch-5.txt"), "tasks=1\nper-task=1\n1 2\n"));
    const struct {
        const char* what;
        QStringList arguments;
        int exitCode;
        QString message;
    } cases[] = {
        {"a folder with a plan", {"jobs", Path("p.csv"), "--out", Path("plan")}, 3, "jest już plan zestawienia"},
        {"a folder of other files",
         {"jobs", Path("p.csv"), "--out", Path("pelny")},
         3,
         "nie jest katalogiem wyników moravel-run"},
        {"a path with a comma",
         {"jobs", Path("a,b/p.csv"), "--out", Path("przecinek"), "--seed", "1"},
         1,
         "wiersz 1: ścieżka " + Path("a,b/zlewnia.kpr") + " zawiera przecinek"},
        {"shards two ways",
         {"jobs", Path("p.csv"), "--out", Path("x"), "--shards", "2", "--shard-size", "3"},
         2,
         "Podaj --shards albo --shard-size"},
        {"tasks two ways",
         {"jobs", Path("p.csv"), "--out", Path("x"), "--tasks", "2", "--per-task", "3"},
         2,
         "Podaj --tasks albo --per-task"},
        {"an array over Slurm's bound",
         {"jobs", Path("p.csv"), "--out", Path("x"), "--tasks", "1001"},
         2,
         "najwyżej 1000 zadań"},
        {"a task without its index", {"task", Path("plan"), "--batch", "0"}, 2, "(--index)"},
        {"a task past the array", {"task", Path("plan"), "--batch", "0", "--index", "2"}, 2, "numery 0..1"},
        {"a batch that is not there", {"task", Path("plan"), "--batch", "3", "--index", "0"}, 1, "batch-3.txt"},
        {"a batch of a shard the plan lacks",
         {"task", Path("plan"), "--batch", "5", "--index", "0"},
         1,
         "batch-5.txt, wiersz 3: plan nie ma fragmentu 2 wiersza 1"},
        {"a folder without a plan", {"gather", Path("pelny")}, 1, "nie ma planu zestawienia"},
        {"a plan of an unknown key", {"resume", Path("zly")}, 1, "plan.txt, wiersz 4: nieznany albo powtórzony klucz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = RunCli(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Path("x")));
    EXPECT_FALSE(QFileInfo::exists(Path("przecinek")));
    EXPECT_FALSE(QFileInfo::exists(Path("plan/shards")));
}

}  // namespace
}  // namespace moravel::cli::testing
