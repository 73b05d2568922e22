#pragma once
// The hydrographs of a series as one long CSV table for R, pandas and other programs without
// NetCDF (--hydrographs-csv): "realisation,hour,discharge", a row per hour of every computed
// realisation (report::AppendHydrographLongLines; a failed realisation has no rows), with the
// conventions of moravel-run's tables for scripts (Output.h). It is written as the
// realisations come, a block of rows at a time, so its memory does not grow with their count.
#include <QIODevice>

#include <cstdint>
#include <vector>

#include "cli/SeriesPart.h"

namespace moravel::cli {

// The table of realisations first, first + 1, ... into `device` (an output's, which the
// caller commits once this is closed). Failures throw OutputError.
class HydrographCsvWriter : public SeriesPartWriter {
public:
    HydrographCsvWriter(QIODevice& device, std::int64_t first);
    void AddHours(const model::RealisationSummary& summary, const float* discharge, int length) override;
    void SetFirstFailure(std::int64_t, const QString&) override {}
    void Close() override;

private:
    void Write();
    QIODevice& device_;
    std::int64_t next_;
    QByteArray block_;
};

// The same realisations into each of `writers` (null ones left out), in the order given: the
// hydrographs of one run into a part file and its long table at once.
class WriterFan : public SeriesPartWriter {
public:
    explicit WriterFan(std::vector<SeriesPartWriter*> writers);
    void AddHours(const model::RealisationSummary& summary, const float* discharge, int length) override;
    void SetFirstFailure(std::int64_t index, const QString& message) override;
    void Close() override;

private:
    std::vector<SeriesPartWriter*> writers_;
};

}  // namespace moravel::cli
