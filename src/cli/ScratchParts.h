#pragma once
// The hydrographs of a series computed in one process (--series, a manifest line), kept until
// the series is done in part files (PartFile.h) of at most kScratchPartRealisations realisations
// each in a scratch folder: the band and the NetCDF file are made from them as a merge makes
// them from shards, the NetCDF file's time axis the longest hydrograph they hold. A part is read
// mapped whole, one at a time, so the reading takes one part's memory whatever the series' size.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "cli/SeriesPart.h"

namespace moravel::cli {

inline constexpr std::int64_t kScratchPartRealisations = 65536;

class ScratchParts : public SeriesPartWriter {
public:
    // The range `identity` into part files in `folder` (which outlives them).
    ScratchParts(const QString& folder, const RangeIdentity& identity, const PartOrigin& origin);
    void AddHours(const model::RealisationSummary& summary, const float* discharge, int length) override;
    // The failure of the realisation added next (RunRange sets it when it happens).
    void SetFirstFailure(std::int64_t index, const QString& message) override;
    void Close() override;
    // The parts written, read and checked as a merge reads them (after Close).
    std::vector<std::unique_ptr<SeriesPartReader>> Open() const;

private:
    SeriesPartWriter& Current();
    QString folder_;
    RangeIdentity identity_;
    PartOrigin origin_;
    std::unique_ptr<SeriesPartWriter> writer_;
    std::int64_t added_ = 0, currentEnd_ = 0;
    QStringList paths_;
};

}  // namespace moravel::cli
