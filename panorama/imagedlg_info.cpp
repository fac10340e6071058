// The image dialog's information texts.
#include "panorama/imagedlg_info.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "panorama/exif.h"
#include "panorama/paths.h"
#include "platform/clocale.h"

namespace {

// Width and height of an entry as the camera reported them, when it did.
void shownSize(const ImageDialogList& list, int32_t index, int32_t& width, int32_t& height) {
  const PanoImage& image = list.images()[static_cast<size_t>(index)];
  const ImageEntryInfo& info = list.infos()[static_cast<size_t>(index)];
  width = info.exifWidth.empty() ? image.width : std::atoi(info.exifWidth.c_str());
  height = info.exifHeight.empty() ? image.height : std::atoi(info.exifHeight.c_str());
}

std::string formatArgs(const char* f, va_list args) {
  char text[256];
  std::vsnprintf(text, sizeof text, f, args);
  return text;
}

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  va_list args;
  va_start(args, f);
  std::string text = formatArgs(f, args);
  va_end(args);
  return text;
}

int32_t clampedIndex(const ImageDialogList& list, int32_t index) {
  if (index < 0) return 0;
  return index >= list.count() ? list.count() - 1 : index;
}

}  // namespace

std::string infoLine(const char* f, ...) {
  va_list args;
  va_start(args, f);
  std::string text = formatArgs(f, args);
  va_end(args);
  return "   " + text + "  \n";
}

std::string unquoted(const std::string& value) {
  std::string s = value;
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

std::string imageListInfo(const ImageDialogList& list) {
  if (list.count() == 0) return list.failure();
  const int32_t index = clampedIndex(list, list.currentIndex());
  int32_t width, height;
  shownSize(list, index, width, height);
  const ImageEntryInfo& info = list.infos()[static_cast<size_t>(index)];
  if (list.count() > 1) return format("%dx%dx%d Images: %d", width, height, info.bitsPerPixel, list.count());
  if (info.fileFrames > 1) return format("%dx%dx%d Images: %d", width, height, info.bitsPerPixel, info.fileFrames);
  return format("%s%dx%dx%d", list.isPanorama() ? "Panorama " : "", width, height, info.bitsPerPixel);
}

std::string sliderInfo(const ImageDialogList& list, int32_t index) {
  if (list.count() == 0) return list.failure();
  index = clampedIndex(list, index);
  int32_t width, height;
  shownSize(list, index, width, height);
  return format("%dx%dx%d Image %d/%d", width, height, list.infos()[static_cast<size_t>(index)].bitsPerPixel,
                index + 1, list.count());
}

std::string fileSizeText(uint64_t bytes) {
  lv::CLocaleScope c;
  const double b = static_cast<double>(bytes);
  if (bytes > 1048576) return format("%0.3f Mb", b / 1048576.0);
  if (bytes > 1024) return format("%0.0f Kb", b / 1024.0);
  return format("%0.0f", b);
}

std::string exifInfoLines(const uint8_t* segment) {
  std::unique_ptr<ExifInfo> exif = exifCreate(segment);
  if (!exif || !exif->parse()) return "";
  struct Item {
    const char* format;
    const char* key;
    bool quoted;
  };
  static const Item kItems[] = {
      {"Camera manufacturer     \t:  %s", "Make", true},
      {"Camera model            \t:  %s", "Model", true},
      {"Image date/time         \t:  %s", "Date", true},
      {"Focus distance          \t:  %s", "FocusDistance", false},
      {"Exposure time           \t:  %s", "ExposureTime", false},
      {"Focal length            \t:  %s", "FocalLength", false},
      {"Aperture                \t:  %s", "Aperture", false},
      {"Brightness              \t:  %s", "BrightnessValue", false},
      {"Flash used              \t:  %s", "FlashUsed", false},
  };
  std::string text;
  for (const Item& item : kItems) {
    const char* value = exif->value(item.key);
    if (!value) continue;
    const std::string shown = item.quoted ? unquoted(value) : std::string(value);
    text += infoLine(item.format, shown.c_str());
  }
  return text;
}

std::string imageInfoText(const ImageDialogList& list, int32_t index) {
  if (list.count() == 0) return "";
  index = clampedIndex(list, index);
  const PanoImage& image = list.images()[static_cast<size_t>(index)];
  const ImageEntryInfo& info = list.infos()[static_cast<size_t>(index)];
  const std::string name = pathTitle(image.file) + pathExt(image.file);
  std::string text = infoLine("Image Name             \t:  %s", name.c_str());
  text += infoLine("Image Size             \t:  %s", fileSizeText(fileSize(image.file)).c_str());
  const std::string frames = info.bandOf ? format("%dx", info.bandOf) : "";
  text += infoLine("Image Resolution       \t:  %s%dx%dx%d", frames.c_str(), image.width, image.height,
                   info.bitsPerPixel);
  CImage header;
  if (header.LoadInfo(image.file) && header.extra) text += exifInfoLines(header.extra);
  return text;
}
