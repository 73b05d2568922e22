#pragma once
// What a NetCDF hydrograph file of a range (HydrographFile.h) is given besides its part: the
// length of its time axis, the line of its history and how its variables are compressed. The
// commands that write one (a series, a manifest line, a merge) know the longest hydrograph
// before they write: the realisations go to a part file first (PartFile.h) and the NetCDF
// file is made from it, so its dimensions and chunks are those of its contents.
#include <QString>

namespace moravel::cli {

// The deflate level of every variable, after the byte shuffle, chosen by measurement
// (bench/bench_hydrograph_file.cpp, BM_HydrographFileLevel: 10 000 realisations written from
// their part file; processor time of the writing, the part's reading included). The example
// (hydrographs of about 60 hours): 3,43 MB without compression; levels 1-9 from 1,79 MB
// (50 ms) down to 1,69 MB (750 ms), level 4 1,74 MB (71 ms). A storm with long tails
// (examples/LongTailCase.h, the longest hydrograph 86 808 hours): 215 MB without compression;
// levels 1-3 4,92-4,87 MB (0,77-0,94 s), level 4 4,11 MB (1,24 s), levels 5-9 4,10-4,04 MB
// (1,23-1,77 s). Level 4 is where zlib's lazy matching starts: the last step that pays (16 %
// on the long tails); the levels above it gain less than 2 % for up to 1,4 times the time.
inline constexpr int kHydrographDeflateLevel = 4;

struct HydrographFileLayout {
    // The time axis: the longest hydrograph the file holds (a longer one is refused).
    int hours = 0;
    // The history attribute: when and by which command line the file was written.
    QString history;
    // 0: the variables stored as they are, without shuffle or deflate.
    int deflateLevel = kHydrographDeflateLevel;
};

}  // namespace moravel::cli
