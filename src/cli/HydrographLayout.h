#pragma once
// What a NetCDF hydrograph file of a range (HydrographFile.h) is given besides its part: the
// length of its time axis, the line of its history and how its variables are compressed. The
// commands that write one (a series, a manifest line, a merge) know the longest hydrograph
// before they write: the realisations go to a part file first (PartFile.h) and the NetCDF
// file is made from it, so its dimensions and chunks are those of its contents.
#include <QString>

namespace moravel::cli {

// The deflate level of every variable, after the byte shuffle. Measured on 10 000 realisations
// (bench/bench_cli.cpp, BM_HydrographFileLevel): level 1 makes files a few per cent larger
// than level 4 in about half the time; levels above 4 gain less than a per cent and take up
// to several times longer.
inline constexpr int kHydrographDeflateLevel = 1;

struct HydrographFileLayout {
    // The time axis: the longest hydrograph the file holds (a longer one is refused).
    int hours = 0;
    // The history attribute: when and by which command line the file was written.
    QString history;
    // 0: the variables stored as they are, without shuffle or deflate.
    int deflateLevel = kHydrographDeflateLevel;
};

}  // namespace moravel::cli
