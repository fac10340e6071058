#pragma once
// Storing a movie as a self-contained, fast-start QuickTime file: the movie atom
// ('moov', the whole description of tracks and samples) comes first, so a player can
// start at once, followed by one movie data atom ('mdat') with every sample.
#include <string>
#include <vector>

#include "platform/quicktime/qterrors.h"
#include "platform/quicktime/qtmovie.h"

namespace qt {

// The 'moov' atom of the movie for sample data that begins at file offset dataStart.
std::vector<uint8_t> movieAtom(const Movie& movie, uint64_t dataStart);

// Writes the file to a temporary file of a unique name beside target and renames it
// over target only when it is complete, so a failure (or an interrupting signal) leaves
// the old target as it was and no temporary file behind. A replaced target keeps its
// permissions.
OSErr flattenMovieToFile(const Movie& movie, const std::string& target);

}  // namespace qt
