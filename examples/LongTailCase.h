#pragma once
// The example catchment under a storm that starts small, for the hydrograph files of long
// series. 5, 10 and 12 mm in hours 1-3 put the cumulative rainfall after hour 3 (27 mm) inside
// the range of the initial abstraction 0,2 S (23,7 to 30,8 mm with the random enlargement of
// S): in about half the realisations the runoff starts in hour 3, and where the rainfall passes
// 0,2 S by a hair, that hour's effective rainfall is a hair too and its response lasts tens of
// thousands of hours (the base time grows as P^-0,4). With seed 49, 10 000 realisations: the
// longest hydrograph has 86 808 hours, the median 25, 90 are longer than 1024.
#include <QDir>

#include "ZlewniaCase.h"

namespace moravel::examples {

inline constexpr std::uint64_t kLongTailSeed = 49;

inline files::RainfallRecord LongTailRainfall()
{
    files::RainfallRecord r;
    r.hours = {"5", "10", "12", "20", "15", "8", "4", "2"};
    r.hourCount = QString::number(r.hours.size());
    r.effective = false;
    return r;
}

// The storm and the example's land use and parameters written into `folder` as a project,
// "ogon.kpr"; its path.
inline QString WriteLongTailProject(const QString& folder)
{
    const QDir dir(folder);
    files::WriteRainfallFile(dir.filePath("ogon.kwp"), LongTailRainfall());
    files::WriteScsFile(dir.filePath("ogon.kws"), ZlewniaLandUse());
    files::WriteParametersFile(dir.filePath("ogon.kwx"), ZlewniaParameters());
    const QString project = dir.filePath("ogon.kpr");
    files::WriteProjectFile(project, {dir.filePath("ogon.kwp"), dir.filePath("ogon.kws"), dir.filePath("ogon.kwx")});
    return project;
}

}  // namespace moravel::examples
