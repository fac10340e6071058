#include "panorama/exif.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "filelib/image.h"

namespace {

// A tag value taken as an integer field. The value is the file's (a rational, a float,
// a double): NaN gives 0, and what lies beyond the field's range its nearest end.
int32_t toInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Likewise for offsets and lengths, where anything below 1 means none (0).
uint32_t toUint32(double v) {
  if (!(v > 0)) return 0;
  if (v >= std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(v);
}

struct TagName {
  uint16_t tag;
  const char* name;
};

// EXIF 2.1 and TIFF 6.0 names of the tags the report shows.
constexpr TagName kTagNames[] = {
    {0x100, "ImageWidth"}, {0x101, "ImageLength"}, {0x102, "BitsPerSample"}, {0x103, "Compression"},
    {0x106, "PhotometricInterpretation"}, {0x10A, "FillOrder"}, {0x10D, "DocumentName"},
    {0x10E, "ImageDescription"}, {0x10F, "Make"}, {0x110, "Model"}, {0x111, "StripOffsets"},
    {0x112, "Orientation"}, {0x115, "SamplesPerPixel"}, {0x116, "RowsPerStrip"}, {0x117, "StripByteCounts"},
    {0x11A, "XResolution"}, {0x11B, "YResolution"}, {0x11C, "PlanarConfiguration"}, {0x128, "ResolutionUnit"},
    {0x12D, "TransferFunction"}, {0x131, "Software"}, {0x132, "DateTime"}, {0x13B, "Artist"},
    {0x13E, "WhitePoint"}, {0x13F, "PrimaryChromaticities"}, {0x156, "TransferRange"}, {0x200, "JPEGProc"},
    {0x201, "ThumbnailOffset"}, {0x202, "ThumbnailLength"}, {0x211, "YCbCrCoefficients"},
    {0x212, "YCbCrSubSampling"}, {0x213, "YCbCrPositioning"}, {0x214, "ReferenceBlackWhite"},
    {0x828D, "CFARepeatPatternDim"}, {0x828E, "CFAPattern"}, {0x828F, "BatteryLevel"}, {0x8298, "Copyright"},
    {0x829A, "ExposureTime"}, {0x829D, "FNumber"}, {0x83BB, "IPTC/NAA"}, {0x8769, "ExifOffset"},
    {0x8773, "InterColorProfile"}, {0x8822, "ExposureProgram"}, {0x8824, "SpectralSensitivity"},
    {0x8825, "GPSInfo"}, {0x8827, "ISOSpeedRatings"}, {0x8828, "OECF"}, {0x9000, "ExifVersion"},
    {0x9003, "DateTimeOriginal"}, {0x9004, "DateTimeDigitized"}, {0x9101, "ComponentsConfiguration"},
    {0x9102, "CompressedBitsPerPixel"}, {0x9201, "ShutterSpeedValue"}, {0x9202, "ApertureValue"},
    {0x9203, "BrightnessValue"}, {0x9204, "ExposureBiasValue"}, {0x9205, "MaxApertureValue"},
    {0x9206, "SubjectDistance"}, {0x9207, "MeteringMode"}, {0x9208, "LightSource"}, {0x9209, "Flash"},
    {0x920A, "FocalLength"}, {0x9286, "UserComment"}, {0x9290, "SubSecTime"}, {0x9291, "SubSecTimeOriginal"},
    {0x9292, "SubSecTimeDigitized"}, {0xA000, "FlashPixVersion"}, {0xA001, "ColorSpace"},
    {0xA002, "ExifImageWidth"}, {0xA003, "ExifImageLength"}, {0xA005, "InteroperabilityOffset"},
    {0xA20B, "FlashEnergy"}, {0xA20C, "SpatialFrequencyResponse"}, {0xA20E, "FocalPlaneXResolution"},
    {0xA20F, "FocalPlaneYResolution"}, {0xA210, "FocalPlaneResolutionUnit"}, {0xA214, "SubjectLocation"},
    {0xA215, "ExposureIndex"}, {0xA217, "SensingMethod"}, {0xA300, "FileSource"}, {0xA301, "SceneType"},
};
static_assert(sizeof kTagNames / sizeof kTagNames[0] == 81);

// Value sizes of the EXIF formats 1 to 12.
constexpr int kFormatSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

enum Tag : uint16_t {
  kOrientation = 274,
  kThumbnailOffset = 513,
  kThumbnailLength = 514,
  kExposureTime = 33434,
  kFNumber = 33437,
  kExifOffset = 34665,
  kExposureProgram = 34850,
  kIsoSpeed = 34855,
  kShutterSpeed = 37377,
  kApertureValue = 37378,
  kExposureBias = 37380,
  kMaxAperture = 37381,
  kSubjectDistance = 37382,
  kMeteringMode = 37383,
  kLightSource = 37384,
  kFlash = 37385,
  kFocalLength = 37386,
  kUserComment = 37510,
  kExifImageWidth = 40962,
  kExifImageLength = 40963,
  kInteropOffset = 40965,
  kFocalPlaneXResolution = 41486,
  kFocalPlaneUnit = 41488,
};

constexpr int kMaxLevel = 4;
constexpr size_t kMaxComment = 199;
constexpr size_t kMaxCommentReport = 2000;
constexpr size_t kMaxTextValue = 1000;

const char* tagName(uint16_t tag) {
  for (const TagName& t : kTagNames)
    if (t.tag == tag) return t.name;
  return nullptr;
}

const char* orientationText(int value) {
  static const char* const texts[] = {"Undefined", "Normal", "flip horizontal", "rotate 180", "flip vertical",
                                      "transpose", "rotate 90", "transverse", "rotate 270"};
  return value >= 0 && value <= 8 ? texts[value] : texts[0];
}

int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

ExifInfo::ExifInfo(const uint8_t* segment, size_t bufferSize) : segment_(segment) {
  if (!segment) return;
  // The length bytes count themselves; "Exif" and its two zeros follow them.
  uint64_t segmentLength = (static_cast<uint64_t>(segment[0]) << 8) | segment[1];
  uint64_t available = segmentLength;
  if (bufferSize != 0 && bufferSize < available) available = bufferSize;
  length_ = available > 8 ? available - 8 : 0;
}

std::unique_ptr<ExifInfo> exifCreate(const uint8_t* segment, size_t bufferSize) {
  if (!segment) return nullptr;
  return std::make_unique<ExifInfo>(segment, bufferSize);
}

uint16_t ExifInfo::get16(const uint8_t* p) const {
  return motorola_ ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
}

uint32_t ExifInfo::get32(const uint8_t* p) const {
  if (motorola_)
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
  return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

double ExifInfo::number(uint16_t format, const uint8_t* p) const {
  switch (format) {
    case 1: case 2: case 7: return p[0];
    case 6: return static_cast<int8_t>(p[0]);
    case 3: return get16(p);
    case 8: return static_cast<int16_t>(get16(p));
    case 4: return get32(p);
    case 9: return static_cast<int32_t>(get32(p));
    case 5: {
      uint32_t d = get32(p + 4);
      return d == 0 ? 0.0 : static_cast<double>(get32(p)) / d;
    }
    case 10: {
      int32_t d = static_cast<int32_t>(get32(p + 4));
      return d == 0 ? 0.0 : static_cast<double>(static_cast<int32_t>(get32(p))) / d;
    }
    case 11: {
      uint32_t bits = get32(p);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case 12: {
      uint64_t bits = motorola_ ? (static_cast<uint64_t>(get32(p)) << 32) | get32(p + 4)
                                : (static_cast<uint64_t>(get32(p + 4)) << 32) | get32(p);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    default: return 0;
  }
}

void ExifInfo::append(const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::vsnprintf(line, sizeof line, format, args);
#pragma GCC diagnostic pop
  va_end(args);
  if (n <= 0) return;
  report_.append(line, std::min(static_cast<size_t>(n), sizeof line - 1));
}

int ExifInfo::parse() {
  if (parsed_) return 1;
  if (!segment_ || length_ < 8) return 0;
  if (std::memcmp(segment_ + 2, "Exif\0\0", 6) != 0) return 0;
  base_ = segment_ + 8;
  if (base_[0] == 'I' && base_[1] == 'I')
    motorola_ = 0;
  else if (base_[0] == 'M' && base_[1] == 'M')
    motorola_ = 1;
  else
    return 0;
  if (get16(base_ + 2) != 42) return 0;
  // Cameras put the first directory at 8; other offsets are tolerated.
  processDirectory(get32(base_ + 4), 0);
  if (focalPlaneXResolution_ > 0)
    ccdWidth_ = largestDimension_ * focalPlaneUnit_ / focalPlaneXResolution_;
  appendSummary();
  parsed_ = true;
  return 1;
}

void ExifInfo::processDirectory(uint64_t offset, int level) {
  if (level > kMaxLevel || !inside(offset, 2)) return;
  // A directory offset that leads back to one already read would loop.
  if (!visited_.insert(offset).second) return;
  const uint64_t entries = get16(base_ + offset);
  const uint64_t entryBytes = entries * 12;
  if (!inside(offset + 2, entryBytes)) return;
  for (uint64_t i = 0; i < entries; ++i) processEntry(base_ + offset + 2 + i * 12, level);
  const uint64_t nextAt = offset + 2 + entryBytes;
  if (inside(nextAt, 4)) {
    uint64_t next = get32(base_ + nextAt);
    if (next != 0 && inside(next, 2)) processDirectory(next, level + 1);
  }
  if (thumbnailOffsetTag_ && thumbnailLengthTag_ && inside(thumbnailOffsetTag_, thumbnailLengthTag_)) {
    thumbnailOffset_ = thumbnailOffsetTag_;
    thumbnailLength_ = thumbnailLengthTag_;
  }
}

void ExifInfo::processEntry(const uint8_t* entry, int level) {
  const uint16_t tag = get16(entry);
  const uint16_t format = get16(entry + 2);
  const uint32_t count = get32(entry + 4);
  if (format < 1 || format > 12) return;
  const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(kFormatSizes[format]);
  const uint8_t* value = entry + 8;
  // A value of up to four bytes sits in the entry; an eight-byte number read from there
  // (an entry whose count is 0) sees the entry's four bytes and zeros, never the bytes
  // after the entry.
  uint8_t inEntry[8] = {};
  if (bytes > 4) {
    const uint64_t offset = get32(entry + 8);
    if (!inside(offset, bytes)) return;
    value = base_ + offset;
    if (offset + bytes > highest_) highest_ = offset + bytes;
  } else {
    std::memcpy(inEntry, entry + 8, 4);
    value = inEntry;
  }
  handleTag(tag, format, count, value, bytes, level);
}

void ExifInfo::handleTag(uint16_t tag, uint16_t format, uint32_t count, const uint8_t* value, uint64_t bytes,
                         int level) {
  (void)count;
  const double v = number(format, value);
  switch (tag) {
    case kOrientation: orientation_ = v >= 1 && v <= 8 ? static_cast<int32_t>(v) : 0; return;
    case kThumbnailOffset: thumbnailOffsetTag_ = toUint32(v); return;
    case kThumbnailLength: thumbnailLengthTag_ = toUint32(v); return;
    case kExposureTime: exposureTime_ = static_cast<float>(v); return;
    case kFNumber: aperture_ = static_cast<float>(v); return;
    case kExifOffset:
    case kInteropOffset: {
      uint64_t offset = get32(value);
      if (inside(offset, 2)) processDirectory(offset, level + 1);
      return;
    }
    case kExposureProgram: exposureProgram_ = toInt32(v); return;
    case kIsoSpeed: {
      const int32_t iso = toInt32(v);  // a gain index (below 50) stands for a multiple of 200
      iso_ = iso < 50 ? toInt32(iso * 200.0) : iso;
      return;
    }
    case kShutterSpeed:
      if (exposureTime_ == 0) exposureTime_ = static_cast<float>(1.0 / std::pow(2.0, v));
      return;
    case kApertureValue:
    case kMaxAperture:
      if (aperture_ == 0) aperture_ = static_cast<float>(std::pow(2.0, v / 2));
      return;
    case kExposureBias: exposureBias_ = static_cast<float>(v); hasBias_ = true; return;
    case kSubjectDistance: distance_ = static_cast<float>(v); hasDistance_ = true; return;
    case kMeteringMode: meteringMode_ = toInt32(v); return;
    case kLightSource: whiteBalance_ = toInt32(v); return;
    case kFlash: flashUsed_ = toInt32(v) % 2; return;
    case kFocalLength: focalLength_ = static_cast<float>(v); return;
    case kUserComment: takeComment(value, bytes); return;
    case kExifImageWidth:
    case kExifImageLength:
      if (v > largestDimension_) largestDimension_ = static_cast<float>(v);
      return;
    case kFocalPlaneXResolution: focalPlaneXResolution_ = static_cast<float>(v); return;
    case kFocalPlaneUnit: {
      const int32_t unit = toInt32(v);
      focalPlaneUnit_ = unit == 1 || unit == 2 ? 25.4f : unit == 3 ? 10.0f : unit == 4 ? 1.0f : unit == 5 ? 0.001f : 0.0f;
      return;
    }
    default: break;
  }
  if (const char* name = tagName(tag)) appendTagLine(name, format, value, bytes);
}

// A text value stays on its line: it ends at its first zero byte, control characters
// show as '.', and a very long one is cut.
void ExifInfo::appendTagLine(const char* name, uint16_t format, const uint8_t* value, uint64_t bytes) {
  std::string text;
  switch (format) {
    case 1: case 6: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x", value[0]);
      text = hex;
      break;
    }
    case 2: case 7: {
      text = "\"";
      for (uint64_t i = 0; i < bytes && i < kMaxTextValue && value[i]; ++i)
        text += value[i] < 0x20 || value[i] == 0x7f ? '.' : static_cast<char>(value[i]);
      text += "\"";
      break;
    }
    case 3: text = std::to_string(get16(value)); break;
    case 4: case 9: text = std::to_string(static_cast<int32_t>(get32(value))); break;
    case 5: case 10: {
      char number_[32];
      std::snprintf(number_, sizeof number_, "%0.5g", static_cast<float>(number(format, value)));
      text = number_;
      break;
    }
    case 8: text = std::to_string(static_cast<int16_t>(get16(value))); break;
    case 11: case 12: {
      char number_[32];
      std::snprintf(number_, sizeof number_, "%g", number(format, value));
      text = number_;
      break;
    }
    default: {
      char unknown[32];
      std::snprintf(unknown, sizeof unknown, "Unknown format %d:", format);
      text = unknown;
    }
  }
  append("%s  = %s\n", name, text.c_str());
}

void ExifInfo::takeComment(const uint8_t* value, uint64_t bytes) {
  uint64_t end = bytes;
  while (end > 0 && (value[end - 1] == ' ' || value[end - 1] == 0)) --end;
  uint64_t start = 0;
  if (end >= 5 && std::memcmp(value, "ASCII", 5) == 0) {
    start = end;
    for (uint64_t i = 5; i < 10 && i < end; ++i) {
      if (value[i] != 0 && value[i] != ' ') {
        start = i;
        break;
      }
    }
  }
  comment_.clear();
  for (uint64_t i = start; i < end && comment_.size() < kMaxComment && value[i]; ++i)
    comment_ += static_cast<char>(value[i]);
}

void ExifInfo::appendSummary() {
  if (orientation_ > 1) append("Orientation  = %s\n", orientationText(orientation_));
  if (flashUsed_ >= 0) append("FlashUsed   = %s\n", flashUsed_ ? "Yes" : "No");
  if (focalLength_ != 0) {
    float focal = ccdWidth_ > 0 ? focalLength_ * 36.0f / ccdWidth_ : focalLength_;
    append("FocalLength  = %0.1f mm\n", static_cast<double>(focal));
  }
  if (exposureTime_ != 0) {
    if (exposureTime_ < 0.001f)
      append("ExposureTime = %0.4f s\n", static_cast<double>(exposureTime_));
    else
      append("ExposureTime = %0.3f s\n", static_cast<double>(exposureTime_));
  }
  if (aperture_ != 0) append("Aperture     = %3.1f\n", static_cast<double>(aperture_));
  if (hasDistance_) {
    if (distance_ < 0)
      append("FocusDistance  = Infinite\n");
    else
      append("FocusDistance  = %4.2f m\n", static_cast<double>(distance_));
  }
  if (iso_ != 0) append("ISO equiv.   = %2d\n", iso_);
  if (hasBias_) append("Exposure bias = %4.2f\n", static_cast<double>(exposureBias_));
  if (whiteBalance_ == 1) append("Whitebalance = sunny\n");
  else if (whiteBalance_ == 2) append("Whitebalance = fluorescent\n");
  else if (whiteBalance_ == 3) append("Whitebalance = incandescent\n");
  else if (whiteBalance_ != 0) append("Whitebalance = cloudy\n");
  if (meteringMode_ == 2) append("Metering Mode= center weight\n");
  else if (meteringMode_ == 3) append("Metering Mode= spot\n");
  else if (meteringMode_ == 5) append("Metering Mode= matrix\n");
  if (exposureProgram_ == 2) append("Exposure     = program (auto)\n");
  else if (exposureProgram_ == 3) append("Exposure     = aperture priority (semi-auto)\n");
  else if (exposureProgram_ == 4) append("Exposure     = shutter priority (semi-auto)\n");
  if (!comment_.empty()) {
    std::string line = "Comment      = ";
    size_t written = 0;
    for (char c : comment_) {
      if (written++ >= kMaxCommentReport) break;
      if (c == '\n')
        line += "\nComment      : ";
      else
        line += c;
    }
    report_ += line + "\n";
  }
  report_ += "\n";
}

const char* ExifInfo::value(const char* name) {
  if (!parsed_ || !name) return nullptr;
  while (*name == ' ') ++name;
  const size_t nameLength = std::strlen(name);
  size_t at = 0;
  while (at < report_.size()) {
    size_t end = report_.find('\n', at);
    if (end == std::string::npos) end = report_.size();
    size_t start = at;
    while (start < end && report_[start] == ' ') ++start;
    at = end + 1;
    if (end - start < nameLength) continue;
    bool match = true;
    for (size_t i = 0; i < nameLength && match; ++i)
      match = std::tolower(static_cast<unsigned char>(report_[start + i])) ==
              std::tolower(static_cast<unsigned char>(name[i]));
    if (!match) continue;
    size_t equals = report_.find('=', start);
    if (equals == std::string::npos || equals >= end) continue;
    size_t first = equals + 1;
    while (first < end && report_[first] == ' ') ++first;
    size_t last = end;
    while (last > first && report_[last - 1] == ' ') --last;
    size_t n = std::min(last - first, sizeof valueBuffer_ - 1);
    std::memcpy(valueBuffer_, report_.data() + first, n);
    valueBuffer_[n] = '\0';
    return valueBuffer_;
  }
  return nullptr;
}

double exifTimeToSeconds(const char* text) {
  if (!text) return 0;
  std::string s = text;
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.erase(0, 1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.pop_back();
  short year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(s.c_str(), "%hd:%hd:%hd %hd:%hd:%hd", &year, &month, &day, &hour, &minute, &second) != 6) return 0;
  int y = year < 70 ? year + 2000 : year < 100 ? year + 1900 : year;
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(y, month) || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60 || y < 1601)
    return 0;
  const int64_t days = daysFromCivil(y, month, day) - daysFromCivil(1601, 1, 1);
  return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

std::string exifDateOfFile(const std::string& path) {
  CImage image;
  if (!image.LoadInfo(path) || !image.extra) return "";
  std::unique_ptr<ExifInfo> exif = exifCreate(image.extra);
  if (!exif || !exif->parse()) return "";
  const char* date = exif->value("Date");
  return date ? date : "";
}
