#include "cli/HydrographCsv.h"

#include <algorithm>

#include "cli/Output.h"
#include "report/Csv.h"
#include "report/SeriesExport.h"

namespace moravel::cli {
namespace {
constexpr qsizetype kBlockBytes = 256 * 1024;
}

HydrographCsvWriter::HydrographCsvWriter(QIODevice& device, std::int64_t first) : device_(device), next_(first)
{
    block_.reserve(kBlockBytes + 4096);
    block_ += report::CsvLine(report::HydrographsLongHeader(), report::CsvFieldSeparator(kMachineDecimal)).toUtf8();
}

void HydrographCsvWriter::Write()
{
    if (device_.write(block_) != block_.size())
        throw OutputError(QStringLiteral("Nie można zapisać tabeli hydrogramów: %1").arg(device_.errorString()));
    block_.clear();
}

void HydrographCsvWriter::AddHours(const model::RealisationSummary& summary, const float* discharge, int length)
{
    // A long hydrograph a block at a time.
    constexpr int kHoursAtOnce = 4096;
    if (summary.ok && discharge) {
        for (int h0 = 0; h0 < length; h0 += kHoursAtOnce) {
            const int n = std::min(kHoursAtOnce, length - h0);
            report::AppendHydrographLongLines(block_, next_, discharge + h0, n, h0 + 1);
            if (block_.size() >= kBlockBytes)
                Write();
        }
    }
    ++next_;
}

void HydrographCsvWriter::Close()
{
    Write();
}

WriterFan::WriterFan(std::vector<SeriesPartWriter*> writers)
{
    std::copy_if(writers.begin(), writers.end(), std::back_inserter(writers_), [](auto* w) { return w != nullptr; });
}

void WriterFan::AddHours(const model::RealisationSummary& summary, const float* discharge, int length)
{
    for (SeriesPartWriter* w : writers_)
        w->AddHours(summary, discharge, length);
}

void WriterFan::SetFirstFailure(std::int64_t index, const QString& message)
{
    for (SeriesPartWriter* w : writers_)
        w->SetFirstFailure(index, message);
}

void WriterFan::Close()
{
    for (SeriesPartWriter* w : writers_)
        w->Close();
}

}  // namespace moravel::cli
