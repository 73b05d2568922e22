#pragma once
// Every realisation's hourly discharge of a range of a series in one NetCDF-4 file following
// the CF conventions: dimensions realisation x time, the discharge in m3 s-1, per realisation
// its hydrograph's length, peak, hour of the peak, outflow volume and whether it was computed,
// and as global attributes the series seed, the range, a fingerprint of the inputs and the
// inputs themselves, with the history (when and by which command line), the program as the
// institution and the methods as references. A series (--hydrographs), a manifest line and a
// merge write one; the merge reads them back as parts of a larger series.
//
// Part of the formats module (Formats.h): only the commands that read or write such a file
// load libnetcdf and the fifty libraries it brings.
//
// Layout:
//   realisation(realisation)         int    the realisation's index in the series (from 0,
//                                           its random sub-stream, as --first counts)
//   time(time)                       int    hours from the storm's start (the end of hour t)
//   discharge(realisation, time)     float  m3 s-1; after the hydrograph's end the fill value
//   hydrograph_length(realisation)   int    h
//   peak_discharge(realisation)      float  m3 s-1
//   peak_hour(realisation)           int    h
//   outflow_volume(realisation)      double m3
//   computed(realisation)            byte   1 computed, 0 failed (a floating-point fault)
// The time dimension is the longest hydrograph (HydrographLayout.h). The storm has no date, so
// time is a duration, "hours" without "since": no calendar axis, and xarray reads it as
// timedelta values. Every variable is shuffled and deflated. The discharge is stored in chunks
// of whole hydrographs of up to 1024 hours (longer time axes in pieces of 1024 hours) and as
// many realisations as make 2^18 values: one realisation is read from one chunk, one hour of
// 10 000 realisations of 64 hours from three. A chunk no hydrograph reaches is never written:
// the library gives the fill value for it, so a long tail of one realisation costs no room in
// the others.
#include <QString>

#include <memory>

#include "cli/HydrographLayout.h"
#include "cli/SeriesPart.h"

namespace moravel::cli {

std::unique_ptr<SeriesPartWriter> CreateNetcdfFile(const QString& path, const RangeIdentity& identity,
                                                   const PartOrigin& origin, const HydrographFileLayout& layout);
std::unique_ptr<SeriesPartReader> OpenNetcdfFile(const QString& path);

}  // namespace moravel::cli
