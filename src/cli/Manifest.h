#pragma once
// The manifest of moravel-run --manifest: many projects in one call, one line each,
//
//   projekt,realizacje,ziarno,opad
//
// the project relative to the manifest's folder; no count: one realisation; no seed: the seed
// derived from a master seed (--seed) and the line's key, else a clock seed, printed; a
// rainfall file (.kwp, relative to the manifest's folder) read in place of the project's. A
// first line that starts with "projekt" is the heading.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace moravel::cli {

struct ManifestLine {
    int number = 0;  // the line's number in the file, from 1
    QString project;
    QString key;             // the project as written in the line (trimmed): the key of its derived seed
    std::int64_t count = 1;  // from 1 to kMaxRealisationNumber
    std::optional<std::uint64_t> seed;
    QString rainfall;  // empty: the project's own
};

// The lines of the manifest at `path`, as written; the projects and the storms are not read.
// Throws moravel::Error naming the file and the line.
std::vector<ManifestLine> ReadManifest(const QString& path);

// The name of a line's results folder: "nnn-projekt" (nnn its number, at least three digits;
// the project's file name without its extension), "nnn-projekt-opad" for a line with a storm.
QString ResultsFolderName(const ManifestLine& line);

// The seed of a line without one of its own, from the master seed: the first output of
// SplitMix64 started at master XOR FNV-1a-64(the UTF-8 bytes of the line's key). A line's seed
// depends on the master seed and its own key only, so adding, removing or moving other lines
// changes none of its results; lines of one project written alike share their seed (their
// storms compared on common random numbers).
std::uint64_t DerivedSeed(std::uint64_t master, const QString& key);

// The lines as a manifest that reads back as the same lines: each at its number (the lines
// before it that hold none, comments), every field written (the project and the storm as
// given, absolute in lines read by ReadManifest; the count; the seed), after the heading when
// line 1 is free. Throws moravel::Error naming `source` and the line for a path with a comma,
// which no manifest line can hold.
QByteArray ManifestText(const std::vector<ManifestLine>& lines, const QString& source);

}  // namespace moravel::cli
