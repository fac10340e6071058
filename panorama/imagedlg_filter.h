#pragma once
// The image dialog's filter and the name it starts with.
#include <cstdint>
#include <string>
#include <vector>

#include "panorama/imagedlg_filtertext.h"

constexpr const char* kDefaultImageFilter = "JPEG Format (*.jpg)";

// The 1-based index of the first entry whose pattern without "*" equals the name's
// extension (both upper-cased), else 1.
int32_t filterIndexFor(const std::vector<FilterEntry>& filter, const std::string& fileName);
// The name the dialog starts with: with multiple selection the extension is left out; a
// name ending in a separator becomes that folder followed by "." when it is longer than
// 4 characters, else empty.
std::string initialFileName(const std::string& name, bool multiSelect);
