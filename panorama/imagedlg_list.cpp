// The image dialog's list of entries, rebuilt from the selection.
#include "panorama/imagedlg_list.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/trace.h"
#include "panorama/exif.h"
#include "panorama/imageset.h"
#include "panorama/paths.h"

namespace {

// Turns the names of a selection into a list of entries and finds numbered file runs. addImageFile
// sorts each name into panorama or project, movie, folder, set name or plain file, and addEntry
// appends one entry from a file's header. images_ and infos_ run in parallel by index, so whatever
// adds, swaps or clears one must do the same to the other. reset comes first, because relative
// names resolve against folder_. When a stream splits its single image into bands, frameImage_
// holds the pixels that the bands borrow.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A colon in second place counts as a drive, so "C:x" is taken as it stands and not joined to the
// folder.
bool isAbsolute(const std::string& name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not shift
// into a sign bit. The bytes 2C 01 00 00 give 300.
int32_t littleInt32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The records of a tagged scene stream that the dialog reads; a record whose payload
// reaches beyond the end of the file ends the reading.
struct SceneStreamNames {
  std::vector<std::string> mapNames;
  bool hasRotate = false;
  double rotateDegrees = 0;
  int32_t frames = 0;
};

// A record is one length byte, the tag, a four-byte little-endian size and the payload. Unknown
// tags are stepped over by their size. Map names collect in stream order, while a repeated ROTATE
// or FRAMES replaces the earlier value. A file that cannot be opened gives the empty result, just
// like one without records.
SceneStreamNames readSceneStream(const std::string& path) {
  SceneStreamNames out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  std::vector<unsigned char> bytes;
  try {
    // A read error (a folder in the stream's place) throws from inside the stream.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return out;
  }
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t tagLength = bytes[at++];
    // Comparing with the bytes left, rather than adding to the position, cannot run past the end;
    // it covers both the tag and the size field read below.
    if (bytes.size() - at < tagLength + 4) break;
    const std::string tag(reinterpret_cast<const char*>(&bytes[at]), tagLength);
    at += tagLength;
    const int32_t size = littleInt32(&bytes[at]);
    at += 4;
    // The negative test must precede the cast, which would turn a negative size into a huge one.
    if (size < 0 || static_cast<size_t>(size) > bytes.size() - at) break;
    const unsigned char* payload = &bytes[at];
    at += static_cast<size_t>(size);
    // The payload is a counted string of its own: with size 6 the first byte may be at most 5,
    // otherwise the name is dropped and reading goes on.
    if (tag == "MAPNAME" && size >= 1 && static_cast<int32_t>(payload[0]) <= size - 1) {
      out.mapNames.emplace_back(reinterpret_cast<const char*>(payload + 1), payload[0]);
    } else if (tag == "ROTATE" && size >= 4) {
      // Our writers store the angle as a float.
      float degrees;
      // The payload may start at any address, so the float is copied out rather than read through
      // a cast pointer.
      std::memcpy(&degrees, payload, 4);
      out.hasRotate = true;
      out.rotateDegrees = degrees;
    } else if (tag == "FRAMES" && size >= 4) {
      out.frames = littleInt32(payload);
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<CImage> loadRgbImage(const std::string& path) {
  CImage file;
  if (!file.Load(path)) return nullptr;
  auto rgb = std::make_unique<CImage>();
  rgb->width = file.width;
  rgb->height = file.height;
  rgb->bytesPerPixel = 3;
  if (!rgb->Convert(file, 0) || !rgb->pixels) return nullptr;
  // A conversion with nothing to change may leave the pixels the file's, which go with it.
  if (!rgb->OwnsBuffer(kOwnPixels)) {
    auto* copy = static_cast<uint8_t*>(std::malloc(rgb->PixelBytes()));
    if (!copy) return nullptr;
    std::memcpy(copy, rgb->pixels, rgb->PixelBytes());
    rgb->pixels = nullptr;
    rgb->AdoptBuffer(kOwnPixels, copy);
  }
  return rgb;
}

// Halves round away from zero, so 45 gives 1 and -45 gives 3. The remainder is taken before the
// cast to keep huge angles within int32_t; adding 4 then lifts negative turns: -90 becomes -1,
// then 3. Infinite and NaN angles count as upright.
int32_t quarterTurnsOfDegrees(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  const double turns = std::fmod(std::round(degrees / 90.0), 4.0);
  return (static_cast<int32_t>(turns) + 4) % 4;
}

// The rotation is left as it was. The entries go before the frame image because bands point into
// its pixels. An empty folder stays empty, so relative names are then used unchanged.
void ImageDialogList::reset(const std::string& folder) {
  folder_ = folder;
  if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\') folder_ += '/';
  images_.clear();
  infos_.clear();
  frameImage_.reset();
  bandFrames_ = 0;
  current_ = 0;
  failure_.clear();
}

std::string ImageDialogList::absolute(const std::string& name) const {
  return isAbsolute(name) ? name : folder_ + name;
}

// Reads only the header, not the pixels. A file that fails adds nothing and leaves its text in
// failure_, where a later failure overwrites it; entries already listed stay.
int ImageDialogList::addEntry(const std::string& file) {
  CImage header;
  if (!header.LoadInfo(file)) {
    traceLog("Can't get info image %s\n", file.c_str());
    failure_ = "Can't get info image " + file;
    return 0;
  }
  PanoImage image;
  image.file = file;
  image.name = pathTitle(file);
  image.width = header.width;
  image.height = header.height;
  ImageEntryInfo info;
  info.bitsPerPixel = header.bytesPerPixel * 8;
  info.fileFrames = header.frameCount;
  if (header.extra) {
    if (std::unique_ptr<ExifInfo> exif = exifCreate(header.extra); exif && exif->parse()) {
      if (const char* w = exif->value("ExifImageWidth")) info.exifWidth = w;
      if (const char* h = exif->value("ExifImageLength")) info.exifHeight = h;
    }
  }
  images_.push_back(std::move(image));
  infos_.push_back(std::move(info));
  return 1;
}

int ImageDialogList::addImageFile(const std::string& name) {
  if (name.empty()) return 0;
  const std::string path = absolute(name);
  const std::string ext = upper(pathExt(path));
  // This test precedes the folder test below, since a panorama is itself a folder and would
  // otherwise be dropped as a mere place.
  if (ext == ".QXP" || ext == ".QXR") return addPanoramaImages(path);
  if (ext == ".AVI") return 0;
  // A folder typed into the box (the control goes there) is a place, not an image: it
  // lists nothing and is no failure to show.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return 0;
  // The numbered set name that a sequence search put into the file box stands for the
  // files of the set, not for one file of that name.
  if (!fileExists(path)) {
    const std::vector<std::string> files = filesOfSetName(path);
    if (!files.empty()) {
      int added = 0;
      for (const std::string& file : files) added += addEntry(file);
      return added ? 1 : 0;
    }
  }
  return addEntry(path);
}

// Returns 1 when at least one named image was added; an image that cannot be read does not stop
// the others.
int ImageDialogList::addPanoramaImages(const std::string& path) {
  // A panorama is a folder holding "main.xql"; a project is the stream itself.
  std::string base = path;
  while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  std::error_code error;  // a name the system cannot even look up is no folder
  const bool folder = std::filesystem::is_directory(base, error);
  const SceneStreamNames names = readSceneStream(folder ? base + "/main.xql" : base);
  // Map names are relative to the panorama or project, not to the folder shown, so folder_ is
  // switched while they resolve and put back before returning for the names that follow.
  const std::string savedFolder = folder_;
  if (folder) folder_ = base + "/";
  else folder_ = pathFolder(base);
  const size_t before = images_.size();
  int number = 0;
  for (const std::string& mapName : names.mapNames) {
    const std::string file = absolute(mapName);
    traceLog("%02d. %s\n", ++number, file.c_str());
    addEntry(file);
  }
  // Splitting rebuilds the whole list from its first entry, so it is done only when this stream's
  // one image is all the list holds.
  if (names.frames >= 2 && images_.size() == 1 && before == 0) splitIntoBands(names.frames);
  const bool added = images_.size() > before;
  // A panorama stored without a rotation is upright: the rotation of what was shown
  // before does not carry over to it.
  if (added) setRotation(names.hasRotate ? quarterTurnsOfDegrees(names.rotateDegrees) : 0);
  folder_ = savedFolder;
  return added ? 1 : 0;
}

// Replaces the single entry by equal horizontal bands of its image, top band first. If the image
// cannot be loaded or has fewer than two rows, the single entry stays.
void ImageDialogList::splitIntoBands(int32_t frames) {
  traceLog("Aspect %d frames\n", frames);
  std::unique_ptr<CImage> image = loadRgbImage(images_[0].file);
  if (!image) return;
  // Only as many bands as the image has rows.
  frames = std::min(frames, image->height);
  if (frames < 2) return;
  // The division drops a remainder: 1000 rows in 3 bands give 333 each, and the last row belongs
  // to no band.
  const int32_t bandHeight = image->height / frames;
  // These are copies because clearing the vectors below destroys the entry they come from.
  const std::string file = images_[0].file;
  const std::string title = images_[0].name;
  const ImageEntryInfo info = infos_[0];
  images_.clear();
  infos_.clear();
  for (int32_t i = 0; i < frames; ++i) {
    PanoImage band;
    band.file = file;
    band.name = title;
    band.width = image->width;
    band.height = bandHeight;
    band.pixels.borrow(image->pixels + static_cast<size_t>(i) * bandHeight * image->width * 3, image->width,
                       bandHeight);
    images_.push_back(std::move(band));
    ImageEntryInfo bandInfo = info;
    bandInfo.bandOf = frames;
    infos_.push_back(bandInfo);
  }
  bandFrames_ = frames;
  // Moving the pointer leaves the pixels at the same address, so the bands remain valid for as
  // long as frameImage_ is kept.
  frameImage_ = std::move(image);
}

// Neighbours are exchanged one pair at a time so that both vectors and the current index can
// follow each swap.
void ImageDialogList::sort() {
  // True when b belongs ahead of a. Equal entries give false, which keeps bands of one file in
  // their frame order and lets the loop end.
  auto before = [this](size_t a, size_t b) {
    if (images_[a].name != images_[b].name) return images_[b].name < images_[a].name;
    return images_[b].file < images_[a].file;
  };
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (size_t i = 1; i < images_.size(); ++i) {
      if (!before(i - 1, i)) continue;
      std::swap(images_[i - 1], images_[i]);
      std::swap(infos_[i - 1], infos_[i]);
      if (current_ == static_cast<int32_t>(i)) --current_;
      else if (current_ == static_cast<int32_t>(i - 1)) ++current_;
      exchanged = true;
    }
  }
}

// An odd rotation turns the image on its side, so width and height change places before the test.
// Bands never count as a panorama.
bool ImageDialogList::isPanorama() const {
  if (images_.size() != 1 || bandFrames_ >= 2) return false;
  const PanoImage& image = images_[0];
  return rotation_ % 2 ? isWholePanorama(image.height, image.width) : isWholePanorama(image.width, image.height);
}

// The explicit clear gives the moved-from list a defined state, and infos_ is emptied with it to
// stay parallel. Bands handed out still borrow from frameImage_, which stays here until the next
// reset or split.
PanoImageList ImageDialogList::takeImages() {
  PanoImageList out = std::move(images_);
  images_.clear();
  infos_.clear();
  return out;
}

// The first name tried is firstFile itself. Missing numbers are skipped but use up a try, so a run
// may have holes.
std::vector<std::string> findSequence(const std::string& firstFile, bool multiSelect) {
  std::vector<std::string> files;
  const std::string folder = pathFolder(firstFile);
  const std::string ext = pathExt(firstFile);
  std::string title = pathTitle(firstFile);
  double previous = 0;
  bool timed = false;
  for (int32_t tried = 0; tried < kSequenceCandidates && static_cast<int32_t>(files.size()) < kSequenceFiles;
       ++tried) {
    if (tried > 0) {
      const std::string next = nextName(title, 0);
      if (next.empty() || next == title) break;
      title = next;
    }
    const std::string candidate = folder + title + ext;
    if (!fileExists(candidate)) continue;
    const std::string file = existingPath(candidate);
    if (multiSelect) {
      const std::string date = exifDateOfFile(file);
      const double seconds = exifTimeToSeconds(date.c_str());
      traceLog("image %s - %s %0.0f\n", file.c_str(), date.c_str(), seconds);
      if (seconds != 0) {
        // The gap is measured from the last timed file, not from the first. With times of 1000,
        // none and 1110 seconds the run goes on; a next file at 1240 is 130 later and ends it.
        if (timed && std::abs(seconds - previous) > kSequenceGapSeconds) break;
        previous = seconds;
        timed = true;
      }
    }
    files.push_back(file);
    if (!multiSelect) break;
  }
  return files;
}

// Reverses sequenceBoxText: "img01#5.jpg" searches from "img01.jpg" and keeps up to five files.
// The last "#" counts, so earlier ones belong to the name. Numbers below 2 are refused, as no set
// name is written for them.
std::vector<std::string> filesOfSetName(const std::string& path) {
  const std::string title = pathTitle(path);
  const size_t hash = title.rfind('#');
  if (hash == std::string::npos || hash + 1 >= title.size()) return {};
  for (size_t i = hash + 1; i < title.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(title[i]))) return {};
  const size_t wanted = static_cast<size_t>(std::atoi(title.c_str() + hash + 1));
  if (wanted < 2) return {};
  const std::string first = pathFolder(path) + title.substr(0, hash) + pathExt(path);
  std::vector<std::string> files = findSequence(first, true);
  if (files.size() > wanted) files.resize(wanted);
  return files;
}

std::string sequenceBoxText(const std::vector<std::string>& files) {
  if (files.empty()) return "";
  const std::string title = pathTitle(files[0]);
  const std::string ext = pathExt(files[0]);
  if (files.size() < 2) return title + ext;
  return title + "#" + std::to_string(files.size()) + ext;
}

// Cutting "a.jpg" "b.jpg" at the inner quote-blank-quote leaves a stray quote on each piece, which
// the trimming removes. An unquoted name with blanks stays whole, and text of only quotes and
// blanks gives no names.
std::vector<std::string> splitFileBoxNames(const std::string& text) {
  std::vector<std::string> names;
  auto trimmed = [](std::string s) {
    const size_t first = s.find_first_not_of(" \"");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \"");
    return s.substr(first, last - first + 1);
  };
  size_t start = 0;
  for (size_t at; (at = text.find("\" \"", start)) != std::string::npos; start = at + 3)
    names.push_back(trimmed(text.substr(start, at - start)));
  names.push_back(trimmed(text.substr(start)));
  std::erase_if(names, [](const std::string& s) { return s.empty(); });
  return names;
}
