#pragma once
// The image dialog's list, without a window: what the current selection stands for
// (plain images, a numbered sequence found from one file, the images of a panorama folder
// or project, the frames of one image), rebuilt on every change of the selection.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filelib/image.h"
#include "panorama/panoimage.h"

// The slider's units per image: 64, or 1 while the entries are frames of one image.
constexpr int32_t kUnitsPerImage = 64;
// Numbered sequences found from one file: names tried, files taken, and the largest
// gap between two shooting times within one shot series.
constexpr int32_t kSequenceCandidates = 128;
constexpr int32_t kSequenceFiles = 64;
constexpr double kSequenceGapSeconds = 120.0;

// What the dialog knows of an entry beyond its PanoImage.
struct ImageEntryInfo {
  int32_t bitsPerPixel = 0;
  int32_t fileFrames = 1;   // frames the file holds (a movie)
  int32_t bandOf = 0;       // the frame count of the image this entry is a band of (0: none)
  std::string exifWidth;    // "ExifImageWidth", "" when absent
  std::string exifHeight;   // "ExifImageLength"
};

class ImageDialogList {
 public:
  // Empties the list and releases the frame image; folder is the folder shown (with
  // its trailing separator), against which relative names are taken.
  void reset(const std::string& folder);

  // Adds a name of the file box: panoramas and projects add their images, movies add
  // nothing, a folder nothing (and no failure), anything else one entry whose header
  // could be read. 1 when it added.
  int addImageFile(const std::string& name);
  // The images a panorama folder's "main.xql" (or a project file) names.
  int addPanoramaImages(const std::string& path);
  // Orders the list by names, then by file paths; the current index follows its entry.
  void sort();

  const PanoImageList& images() const { return images_; }
  PanoImageList takeImages();
  const std::vector<ImageEntryInfo>& infos() const { return infos_; }
  int32_t count() const { return static_cast<int32_t>(images_.size()); }
  int32_t rotation() const { return rotation_; }
  void setRotation(int32_t quarterTurns) { rotation_ = ((quarterTurns % 4) + 4) % 4; }
  int32_t unitsPerImage() const { return bandFrames_ >= 2 ? 1 : kUnitsPerImage; }
  // One stitched panorama: a single entry wider than 1.7 times its height.
  bool isPanorama() const;
  int32_t currentIndex() const { return current_; }
  void setCurrentIndex(int32_t index) { current_ = index; }
  // The text of the last failure of this selection ("Can't get info image %s"), shown
  // while nothing is listed; "" when nothing failed.
  const std::string& failure() const { return failure_; }
  const CImage* frameImage() const { return frameImage_.get(); }

 private:
  int addEntry(const std::string& file);
  void splitIntoBands(int32_t frames);
  std::string absolute(const std::string& name) const;

  std::string folder_;
  PanoImageList images_;
  std::vector<ImageEntryInfo> infos_;
  int32_t rotation_ = 0;
  int32_t current_ = 0;
  int32_t bandFrames_ = 0;
  std::string failure_;
  std::unique_ptr<CImage> frameImage_;
};

// An image file loaded as 24-bit pixels that the record owns; null when it cannot be read.
std::unique_ptr<CImage> loadRgbImage(const std::string& path);

// The quarter turns of a stored "ROTATE" angle in degrees: the nearest quarter turn,
// 0..3 also for negative angles.
int32_t quarterTurnsOfDegrees(double degrees);

// The files of a numbered sequence that starts at firstFile: the names that follow by
// the set numbering rule, at most kSequenceCandidates tried and kSequenceFiles taken.
// Without multiple selection the search ends at the first file found. With it, a file
// more than kSequenceGapSeconds from the previous file that had a shooting time starts a
// new shot series and ends the run; files without a time never end it.
std::vector<std::string> findSequence(const std::string& firstFile, bool multiSelect);
// The files of a numbered set name "folder/first#n.ext" as a sequence search offered
// it: the sequence from "folder/first.ext", at most n files; none when the name is no
// set name.
std::vector<std::string> filesOfSetName(const std::string& path);
// The file box's text for the files found: "%s%s" (title, extension of the first) for
// fewer than two, else the numbered set name "%s#%d%s".
std::string sequenceBoxText(const std::vector<std::string>& files);
// The file box's text split into names at each quote-blank-quote; surrounding quotes
// and blanks are dropped.
std::vector<std::string> splitFileBoxNames(const std::string& text);
