#include "cli/ScratchParts.h"

#include <QDir>

#include <algorithm>

#include "cli/PartFile.h"
#include "cli/SeriesRun.h"

namespace moravel::cli {

ScratchParts::ScratchParts(const QString& folder, const RangeIdentity& identity, const PartOrigin& origin)
    : folder_(folder), identity_(identity), origin_(origin), currentEnd_(identity.first)
{
}

// The part the next realisation goes to: a new one once the current one is full.
SeriesPartWriter& ScratchParts::Current()
{
    const std::int64_t next = identity_.first + added_;
    if (!writer_ || next == currentEnd_) {
        if (writer_)
            writer_->Close();
        RangeIdentity part = identity_;
        part.first = next;
        part.count = std::min(kScratchPartRealisations, identity_.first + identity_.count - next);
        currentEnd_ = next + part.count;
        paths_ << QDir(folder_).filePath(QStringLiteral("%1.bin").arg(paths_.size()));
        writer_ = CreatePartFile(paths_.back(), part, origin_);
    }
    return *writer_;
}

void ScratchParts::AddHours(const model::RealisationSummary& summary, const float* discharge, int length)
{
    Current().AddHours(summary, discharge, length);
    ++added_;
}

void ScratchParts::SetFirstFailure(std::int64_t index, const QString& message)
{
    Current().SetFirstFailure(index, message);
}

void ScratchParts::Close()
{
    if (writer_)
        writer_->Close();
    writer_.reset();
}

std::vector<std::unique_ptr<SeriesPartReader>> ScratchParts::Open() const
{
    return OpenSeriesParts(paths_, MergeCoverage::AnyRange);
}

}  // namespace moravel::cli
