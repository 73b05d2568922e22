#include "cli/DesignRun.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Common.h"
#include "cli/DesignFile.h"
#include "cli/FormatsModule.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Run.h"
#include "files/ProjectInputs.h"
#include "model/DesignFloodCases.h"
#include "model/DesignStorm.h"
#include "model/Series.h"
#include "report/DesignFloodExport.h"
#include "text/NumText.h"

namespace moravel::cli {
namespace {

// What the table is computed from: the design file read and checked, its project opened, and
// the storms of every probability and duration built from both.
struct DesignInputs {
    DesignFileInputs file;
    QString project;  // its path as the file names it, from the file's folder
    files::OpenedTexts opened;
    std::vector<model::DesignFloodCase> cases;
};

// Reads the design file and opens its project once the durations are read (so that the
// project's faults come before those of the lines below), then builds the storms as the window
// builds them. A fault of the project or of a storm refuses the line that names it, with the
// hint of the other decimal separator when the project reads under that one.
DesignInputs ReadDesignInputs(const QString& path, QChar separator)
{
    DesignInputs in;
    const auto withHint = [&](const QString& error) {
        return WithHint(error, OtherSeparatorHint(in.project, separator));
    };
    in.file = ReadDesignFile(path, [&](const DesignFileInputs& file) {
        in.project = QFileInfo(file.path).absoluteDir().filePath(file.project.text);
        OnDesignLine(
            file.path, file.project.line,
            [&] {
                in.opened = files::OpenProjectTexts(in.project, separator);
                model::RequireTotalRainfall(in.opened.texts.effectiveRainTyped);
            },
            [&](const QString& error) { return in.project + QStringLiteral(": ") + withHint(error); });
    });

    const std::function<void()> warning = LandUseCellWarning(in.project);
    const auto storm = [&](const std::vector<QString>& rainfall, bool) {
        return model::DesignStormComputationInputs(in.opened.texts, rainfall, in.opened.landUse, separator, warning);
    };
    const DesignFileInputs& file = in.file;
    for (std::size_t r = 0; r < file.rows.size(); ++r)
        OnDesignLine(
            file.path, file.rowLines[r],
            [&] {
                model::AppendDesignFloodCases(in.cases, file.rows[r], file.tableHours, file.stormHours, file.shape,
                                              separator, storm);
            },
            withHint);
    return in;
}

// The inputs as the CSV writes every number: with a dot, in the shortest text of the value the
// computation read (the area caption of a single-precision sum included).
report::DesignFloodDescription DescriptionOf(const DesignInputs& in, QChar separator)
{
    const auto number = [separator](const QString& t) { return text::ExportNumberText(t, separator, kMachineDecimal); };
    const DesignFileInputs& file = in.file;
    report::DesignFloodDescription description;
    description.area = number(in.cases.front().inputs.landUse.area);
    description.curveNumber = number(in.cases.front().inputs.landUse.curveNumber);
    const model::CatchmentParameterTexts& p = in.opened.texts.parameters;
    description.parameters = {number(p.RB), number(p.RL), number(p.RA), number(p.So),
                              number(p.Lo), number(p.b),  number(p.n)};
    description.shape = report::DesignFloodShapeText(file.shape.shape, file.peakIndex);
    description.source = report::DesignFloodSourceText(file.durations.text);
    description.criticalDuration = file.critical;
    description.tableHours = file.tableHours;
    description.depths = file.rows;
    description.duration = file.duration;
    if (file.shape.shape == model::StormShape::UserCurve)
        description.curve = file.shape.userCurve.Points();
    return description;
}

// Every storm's series on the worker threads, the progress shown meanwhile.
model::DesignFloodResult ComputeTable(std::vector<model::DesignFloodCase> cases, int count, std::uint64_t seed,
                                      bool quiet)
{
    model::DesignFloodJob job(std::move(cases), count, seed, model::SeriesWorkerCount());
    {
        ProgressBar bar(job.Total(), ProgressWanted(quiet));
        while (!job.Finished()) {
            bar.Update(job.Done());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        bar.Update(job.Total());
    }
    return *job.Take();
}

// The failed realisations of each storm, said on standard error.
void ReportStormFailures(const model::DesignFloodResult& result)
{
    for (const model::DesignFloodRow& row : result.rows)
        if (row.failed > 0)
            Say(QStringLiteral("p = %1 %, %2 h: nieudane realizacje: %3 z %4; pierwsza: %5")
                    .arg(text::FormatUpToDecimals(row.probability, 3, kMachineDecimal))
                    .arg(row.hours)
                    .arg(row.failed)
                    .arg(result.realisations)
                    .arg(row.firstFailure));
}

}  // namespace

int RunDesign(const Arguments& a)
{
    const QChar separator = DecimalSeparator(a);
    DesignInputs in = ReadDesignInputs(a.design, separator);
    const report::DesignFloodDescription description = DescriptionOf(in, separator);

    const std::uint64_t seed = SeedOf(a);
    const int count = a.count ? static_cast<int>(*a.count) : model::kDefaultSeriesCount;  // as the window
    TableOutputs outputs(a.out, a.xlsx);
    const model::DesignFloodResult result = ComputeTable(std::move(in.cases), count, seed, a.quiet);

    outputs.Write(report::DesignFloodCsv(result, description, kMachineDecimal).Text().toUtf8(),
                  [&](const QString& path) { WriteDesignFloodWorkbookFile(result, description, path); });
    ReportStormFailures(result);
    return kExitOk;
}

}  // namespace moravel::cli
