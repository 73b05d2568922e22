#include "cli/JobPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "cli/Arguments.h"
#include "cli/ContentLines.h"
#include "text/Error.h"
#include "text/Shown.h"

namespace moravel::cli {
namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return (a + b - 1) / b;
}

// A "key=value" line of a plan's file; false for a line of another form.
bool KeyValue(const QString& text, QString& key, QString& value)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = text.left(eq);
    value = text.mid(eq + 1);
    return true;
}

// A whole number from `least` up, else the line's refusal.
std::int64_t Number(const QString& path, int line, const QString& text, std::int64_t least)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < least)
        throw Error(AtLine(path, line,
                           QStringLiteral("'%1' nie jest liczbą całkowitą nie mniejszą niż %2")
                               .arg(text::Shown(text), QString::number(least))));
    return n;
}

// The realisations of a shard (the last one of a series the rest).
std::int64_t ShardSize(std::int64_t count, const ShardingRule& rule)
{
    return rule.shardSize > 0 ? rule.shardSize : CeilDiv(count, std::max<std::int64_t>(rule.shards, 1));
}

}  // namespace

std::int64_t ShardCount(std::int64_t count, const ShardingRule& rule)
{
    return count <= 0 ? 0 : CeilDiv(count, ShardSize(count, rule));
}

PlannedShard ShardOf(std::int64_t count, const ShardingRule& rule, int index)
{
    const std::int64_t size = ShardSize(count, rule);
    const std::int64_t first = index * size;
    return {index, first, std::min(size, count - first)};
}

ArrayShape ShapeArray(std::int64_t work, std::int64_t tasks, std::int64_t perTask)
{
    if (work <= 0)
        return {};
    const std::int64_t per = perTask > 0 ? perTask : CeilDiv(work, tasks > 0 ? tasks : kMaxArrayTasks);
    return {CeilDiv(work, per), per};
}

QString Plan::File(const QString& name) const
{
    return QDir(folder).filePath(name);
}

QString Plan::ManifestPath() const
{
    return File(kPlanManifestName);
}

QString Plan::BatchPath(int batch) const
{
    return File(QStringLiteral("batch-%1.txt").arg(batch));
}

QString Plan::ShardFolder(const ManifestLine& line, int index) const
{
    return File(QStringLiteral("shards/%1/%2").arg(ResultsFolderName(line)).arg(index));
}

QString Plan::ResultFolder(const ManifestLine& line) const
{
    return File(QStringLiteral("wynik/") + ResultsFolderName(line));
}

const ManifestLine* Plan::Line(int number) const
{
    const auto it = std::lower_bound(lines.begin(), lines.end(), number,
                                     [](const ManifestLine& line, int n) { return line.number < n; });
    return it != lines.end() && it->number == number ? &*it : nullptr;
}

QByteArray PlanText(const Plan& plan, const QString& manifest, std::optional<std::uint64_t> masterSeed)
{
    // The manifest's name in a comment line: its control characters escaped.
    QByteArray text = "# Plan zestawienia " + text::Shown(manifest).toUtf8() + " dla Slurm (moravel-run jobs), " +
                      (masterSeed ? "ziarno główne " + QByteArray::number(static_cast<qulonglong>(*masterSeed))
                                  : QByteArray("każdy wiersz z własnym ziarnem")) +
                      ".\n# Wiersze planu: " + kPlanManifestName.toUtf8() + "; partie: batch-B.txt.\n";
    text += "version=1\nseparator=" + QString(plan.separator).toUtf8() + '\n';
    if (plan.rule.shardSize > 0)
        text += "shard-size=" + QByteArray::number(static_cast<qlonglong>(plan.rule.shardSize)) + '\n';
    else
        text += "shards=" + QByteArray::number(static_cast<qlonglong>(plan.rule.shards)) + '\n';
    if (plan.perTask > 0)
        text += "per-task=" + QByteArray::number(static_cast<qlonglong>(plan.perTask)) + '\n';
    else if (plan.tasks > 0)
        text += "tasks=" + QByteArray::number(static_cast<qlonglong>(plan.tasks)) + '\n';
    return text;
}

Plan ReadPlan(const QString& folder)
{
    Plan plan;
    plan.folder = QDir(folder).absolutePath();
    const QString path = plan.File(kPlanFileName);
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("W katalogu %1 nie ma planu zestawienia (%2): pisze go moravel-run jobs")
                        .arg(text::Shown(plan.folder), kPlanFileName));
    bool version = false, separator = false, cut = false;
    for (const NumberedLine& line : ContentLines(path)) {
        QString key, value;
        if (!KeyValue(line.text, key, value))
            throw Error(AtLine(path, line.number, QStringLiteral("wiersz nie ma postaci klucz=wartość")));
        if (key == QLatin1String("version")) {
            if (value != QLatin1String("1"))
                throw Error(
                    AtLine(path, line.number, QStringLiteral("nieznana wersja planu '%1'").arg(text::Shown(value))));
            version = true;
        } else if (key == QLatin1String("separator")) {
            if (value.size() != 1)
                throw Error(AtLine(path, line.number, QStringLiteral("separator dziesiętny to jeden znak")));
            plan.separator = value.front();
            separator = true;
        } else if (key == QLatin1String("shards") && !cut) {
            plan.rule.shards = Number(path, line.number, value, 1);
            cut = true;
        } else if (key == QLatin1String("shard-size") && !cut) {
            plan.rule.shardSize = Number(path, line.number, value, 1);
            cut = true;
        } else if (key == QLatin1String("tasks") && plan.tasks == 0 && plan.perTask == 0) {
            plan.tasks = Number(path, line.number, value, 1);
            if (plan.tasks > kMaxArrayTasks)
                throw Error(AtLine(path, line.number, QStringLiteral("najwyżej %1 zadań").arg(kMaxArrayTasks)));
        } else if (key == QLatin1String("per-task") && plan.tasks == 0 && plan.perTask == 0) {
            plan.perTask = Number(path, line.number, value, 1);
        } else {
            throw Error(
                AtLine(path, line.number, QStringLiteral("nieznany albo powtórzony klucz '%1'").arg(text::Shown(key))));
        }
    }
    if (!version || !separator || !cut)
        throw Error(text::Shown(path) +
                    QStringLiteral(": plan niekompletny (brak wersji, separatora albo podziału serii na fragmenty)"));
    plan.lines = ReadManifest(plan.ManifestPath());
    for (const ManifestLine& line : plan.lines)
        if (!line.seed)
            throw Error(AtLine(plan.ManifestPath(), line.number, QStringLiteral("wiersz planu bez ziarna")));
    return plan;
}

QByteArray BatchText(int number, const Batch& batch)
{
    QByteArray text = "# Partia " + QByteArray::number(number) +
                      " planu: fragmenty do policzenia, wiersz \"numer wiersza zestawienia, numer fragmentu\";\n"
                      "# zadanie J tablicy liczy wiersze od J*per-task.\n";
    text += "tasks=" + QByteArray::number(static_cast<qlonglong>(batch.shape.tasks)) +
            "\nper-task=" + QByteArray::number(static_cast<qlonglong>(batch.shape.perTask)) + '\n';
    for (const auto& [line, shard] : batch.shards)
        text += QByteArray::number(line) + ' ' + QByteArray::number(shard) + '\n';
    return text;
}

Batch ReadBatch(const Plan& plan, int number)
{
    const QString path = plan.BatchPath(number);
    Batch batch;
    bool tasks = false, perTask = false;
    for (const NumberedLine& line : ContentLines(path)) {
        QString key, value;
        if (KeyValue(line.text, key, value)) {
            if (key == QLatin1String("tasks") && !tasks && batch.shards.empty()) {
                batch.shape.tasks = Number(path, line.number, value, 0);
                tasks = true;
            } else if (key == QLatin1String("per-task") && !perTask && batch.shards.empty()) {
                batch.shape.perTask = Number(path, line.number, value, 0);
                perTask = true;
            } else {
                throw Error(AtLine(path, line.number,
                                   QStringLiteral("nieznany albo powtórzony klucz '%1'").arg(text::Shown(key))));
            }
            continue;
        }
        const QStringList fields = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 2)
            throw Error(AtLine(path, line.number, QStringLiteral("wiersz nie ma postaci \"wiersz fragment\"")));
        const std::int64_t lineNumber = Number(path, line.number, fields[0], 1);
        const std::int64_t shard = Number(path, line.number, fields[1], 0);
        const ManifestLine* planned = lineNumber <= 0x7fffffff ? plan.Line(static_cast<int>(lineNumber)) : nullptr;
        if (!planned || shard >= ShardCount(planned->count, plan.rule))
            throw Error(AtLine(path, line.number,
                               QStringLiteral("plan nie ma fragmentu %1 wiersza %2").arg(shard).arg(lineNumber)));
        batch.shards.emplace_back(static_cast<int>(lineNumber), static_cast<int>(shard));
    }
    const auto work = static_cast<std::int64_t>(batch.shards.size());
    const ArrayShape& s = batch.shape;
    const bool fits = work == 0 ? s.tasks == 0 : s.perTask > 0 && s.tasks == CeilDiv(work, s.perTask);
    if (!tasks || !perTask || !fits)
        throw Error(text::Shown(path) +
                    QStringLiteral(": liczba zadań i fragmentów na zadanie nie zgadza się z liczbą fragmentów"));
    return batch;
}

std::vector<int> BatchNumbers(const Plan& plan)
{
    static const QRegularExpression name(QStringLiteral("^batch-(0|[1-9][0-9]{0,8})\\.txt$"));
    std::vector<int> numbers;
    for (const QString& entry : QDir(plan.folder).entryList({QStringLiteral("batch-*.txt")}, QDir::Files)) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch())
            numbers.push_back(m.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace moravel::cli
