#include "cli/Common.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

#include <cstdio>
#include <memory>

#include "cli/Arguments.h"
#include "files/ProjectInputs.h"
#include "model/Series.h"
#include "text/Shown.h"

namespace moravel::cli {

void Say(const QString& text)
{
    std::fprintf(stderr, "moravel-run: %s\n", text::ShownMessage(text).toUtf8().constData());
}

QChar DecimalSeparator(const Arguments& a)
{
    if (a.decimalSeparator)
        return *a.decimalSeparator;
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

QString OtherSeparatorHint(const QString& project, QChar separator, const QString& rainfall)
{
    const QChar other = separator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    const auto reads = [&](QChar s) {
        try {
            files::ProjectComputationInputs(
                project, s, [] {}, rainfall);
            return true;
        } catch (const Error&) {
            return false;
        }
    };
    if (reads(separator) || !reads(other))
        return QString();
    return QStringLiteral("Dane czytają się z separatorem dziesiętnym '%1', a nie '%2': podaj --separator %1")
        .arg(other)
        .arg(separator);
}

QString WithHint(const QString& message, const QString& hint)
{
    if (hint.isEmpty())
        return message;
    return message + (message.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + hint;
}

std::uint64_t SeedOf(const Arguments& a)
{
    if (a.seed)
        return *a.seed;
    const std::uint64_t seed = model::ClockSeed();
    Say(QStringLiteral("ziarno %1").arg(seed));
    return seed;
}

model::ComputationInputs ReadInputs(const QString& project, QChar separator, bool forSeries, const QString& rainfall)
{
    try {
        model::ComputationInputs inputs =
            files::ProjectComputationInputs(project, separator, LandUseCellWarning(project), rainfall);
        if (forSeries)
            model::CheckRealisationRuns(inputs);
        return inputs;
    } catch (const Error& e) {
        throw DataError(project + QStringLiteral(": ") +
                        WithHint(e.text(), OtherSeparatorHint(project, separator, rainfall)));
    }
}

QString FailuresText(std::int64_t failed, std::int64_t total, std::int64_t firstIndex, const QString& first)
{
    if (failed <= 0)
        return QString();
    return QStringLiteral("nieudane realizacje: %1 z %2; pierwsza (nr %3): %4")
        .arg(failed)
        .arg(total)
        .arg(firstIndex + 1)
        .arg(first);
}

void ReportFailures(std::int64_t failed, std::int64_t total, std::int64_t firstIndex, const QString& first)
{
    const QString text = FailuresText(failed, total, firstIndex, first);
    if (!text.isEmpty())
        Say(text);
}

namespace {

// `word` as a POSIX shell reads it back: as it is when it holds only characters no shell treats
// specially, else in single quotes (a quote inside written '\'').
QString ShellWord(const QString& word)
{
    static const QString plain = QStringLiteral("+,-./:=@_%");
    const bool bare = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.unicode() < 128 && c.isLetterOrNumber()) || plain.contains(c);
    });
    if (bare)
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

QString HistoryLine(const Arguments& a)
{
    QStringList words{QStringLiteral("moravel-run")};
    for (const QString& word : a.words)
        words << ShellWord(word);
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QStringLiteral(": ") + words.join(QLatin1Char(' '));
}

std::function<void()> LandUseCellWarning(const QString& project)
{
    auto warned = std::make_shared<bool>(false);
    return [project, warned] {
        if (!*warned)
            Say(project + QStringLiteral(": Wprowadź liczbę rzeczywistą! (komórka powierzchni, liczona jako 0)"));
        *warned = true;
    };
}
}  // namespace moravel::cli
