#pragma once
// The image dialog's texts: the information line under the preview and the "Image Info"
// box of one entry.
#include <cstdint>
#include <string>

#include "panorama/imagedlg_list.h"

// The information text for the list: several entries give "%dx%dx%d Images: %d", one
// entry "%s%dx%dx%d" ("Panorama " for a stitched panorama), an entry whose file holds
// several frames "%dx%dx%d Images: %d" with the frame count; "" without entries.
std::string imageListInfo(const ImageDialogList& list);
// The text while the slider moves: "%dx%dx%d Image %d/%d" of the entry at index.
std::string sliderInfo(const ImageDialogList& list, int32_t index);
// The lines of the "Image Info" box of entry index: name, size, resolution, then the
// camera data of the file's EXIF block when it has one.
std::string imageInfoText(const ImageDialogList& list, int32_t index);
// A file size as the box shows it: "%0.3f Mb" above 1,048,576 bytes, "%0.0f Kb" above
// 1024, else "%0.0f".
std::string fileSizeText(uint64_t bytes);
// One line of an information box: three blanks, the text cut to 255 characters, two
// blanks and a line feed.
std::string infoLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines of the camera data of an EXIF block ("" without one).
std::string exifInfoLines(const uint8_t* segment);
// A value without the double quotes around it.
std::string unquoted(const std::string& value);
