// Set names: a single file, a numbered sequence "first#n.ext", or a wildcard pattern,
// with the per-set list of files and options kept in the profile.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/exif.h"
#include "panorama/imageset.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/paths.h"
#include "panorama/qxrmain.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// What a stored list text escapes with a backslash inside a file name.
constexpr const char kListSpecials[] = ",=\\";

// The exchange rule of the set's sort: the first is at least as long as the second and
// not smaller without regard to case.
bool exchanges(const std::string& a, const std::string& b) {
  return a.size() >= b.size() && strcasecmp(a.c_str(), b.c_str()) >= 0;
}

bool nameOrder(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c < 0 : a < b;
}

// The count after the base name's end ('#', else '.') of a single or numbered set name;
// -1 without such a mark. The base name ends at position end.
int32_t sequenceCount(const std::string& name, size_t& end) {
  size_t nameStart = name.find_last_of('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  size_t mark = name.rfind('#');
  if (mark == std::string::npos || mark < nameStart) mark = name.rfind('.');
  if (mark == std::string::npos || mark <= nameStart) return -1;
  end = mark;
  const char* digits = name.c_str() + mark + 1;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return 1;
  long count = std::strtol(digits, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(count, 0, kMaxSequenceCount));
}

// Fills the batch list with the pattern's files on the first load of a wildcard set.
void listPatternFiles(CQXRmain& main, const std::string& name) {
  if (!main.batchList.empty()) return;
  std::string folder = pathFolder(name);
  for (const std::string& file : lv::findFiles(folder.empty() ? "./" : folder, lv::fileNameOf(name)))
    main.batchList.push_back(folder + file);
  main.batchList = sortSetFiles(std::move(main.batchList));
  main.outputNames.clear();
}

// Takes the next group of a wildcard set from the batch list: everything, or in batch
// mode with a group gap the files shot within the gap of the one before. Returns the
// taken file names (without folder) as they are: a name may hold ',' or '=', so they
// never pass through a list text.
std::vector<std::string> takeGroup(CQXRmain& main, const std::string& pattern, int32_t& taken) {
  PanoModule& m = pano();
  std::vector<std::string> files;
  double previous = 0;
  bool timed = false;  // a file of the group had a shooting time
  taken = 0;
  size_t i = 0;
  for (; i < main.batchList.size(); ++i) {
    const std::string& file = main.batchList[i];
    if (m.batch && m.group > 0) {
      std::string date = exifDateOfFile(file);
      double seconds = exifTimeToSeconds(date.c_str());
      traceLog("image %s - %s %0.0f\n", file.c_str(), date.c_str(), seconds);
      // A file without a shooting time (stripped by an editor, say) cannot end a group:
      // it joins the current one, and the next timed file is measured from the last
      // timed one.
      if (seconds != 0) {
        if (timed && std::abs(seconds - previous) > m.group) break;
        previous = seconds;
        timed = true;
      }
    }
    files.push_back(lv::fileNameOf(file));
    ++taken;
  }
  std::string first = taken > 0 ? main.batchList[0] : std::string();
  main.batchList.erase(main.batchList.begin(), main.batchList.begin() + static_cast<long>(i));
  // Each group of a batch job writes its own output, named from the original output name
  // and the group's first file, so names never pile up from group to group.
  // The output-name list belongs to the page writer (base names of the pages written);
  // an earlier group of this pattern is known by the next batch file it left.
  const bool earlierGroup = !m.nextBatchFile.empty() && m.nextBatchFile == pattern;
  if (!m.outputNameCopy.empty() && (!main.batchList.empty() || !main.outputNames.empty() || earlierGroup)) {
    const std::string& out = m.outputNameCopy;
    main.outputName = pathFolder(out) + pathTitle(out) + pathTitle(first) + pathExt(out);
    m.nextBatchFile = pattern;
  }
  return files;
}

// The files of a list, each relative to the folder, become the entries (the first the
// last with reverse on); at most the allocated count.
int32_t fillListFiles(std::vector<std::string> files, const std::string& folder, PanoImageList& list,
                      int32_t reverse) {
  if (files.size() > list.size()) files.resize(list.size());
  if (files.empty()) return static_cast<int32_t>(list.size());
  if (reverse) std::reverse(files.begin(), files.end());
  list.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) list[i].file = existingPath(folder + files[i]);
  return static_cast<int32_t>(files.size());
}

// The items of a stored list text: split at the commas that are not escaped; an item is
// an option when it holds an '=' that is not escaped. Escapes are taken out of file names.
struct ListItem {
  std::string text;
  bool option = false;
};
std::vector<ListItem> splitListText(const std::string& listText) {
  std::vector<ListItem> items(1);
  for (size_t i = 0; i < listText.size(); ++i) {
    char c = listText[i];
    if (c == '\\' && i + 1 < listText.size() && std::strchr(kListSpecials, listText[i + 1])) {
      items.back().text += listText[++i];
    } else if (c == ',') {
      items.emplace_back();
    } else {
      if (c == '=') items.back().option = true;
      items.back().text += c;
    }
  }
  return items;
}

// Applies one "Recent File Data" list: options, and file names relative to the folder.
int32_t applyListText(const std::string& listText, const std::string& folder, PanoImageList& list,
                      int32_t& rotation, int32_t& reverse, int32_t& fisheye) {
  std::vector<std::string> files;
  for (ListItem& item : splitListText(listText)) {
    item.text.erase(0, item.text.find_first_not_of(' '));
    if (item.text.empty()) continue;
    if (item.option) {
      size_t equals = item.text.find('=');
      std::string key = lv::toLower(item.text.substr(0, equals));
      int value = std::atoi(item.text.c_str() + equals + 1);
      if (key == "rotate") rotation = value / 90;
      else if (key == "reverse") reverse = value;
      else if (key == "fisheye") fisheye = value;
    } else {
      files.push_back(item.text);
    }
  }
  return fillListFiles(std::move(files), folder, list, reverse);
}

// A numbered sequence: the first file, then the names that follow it, gaps skipped,
// trying at most twice the count.
int findSequence(const std::string& base, const std::string& ext, PanoImageList& list, int32_t reverse) {
  std::string first = base + ext;
  if (!fileExists(first)) return static_cast<int>(BUS_MALFORMED);
  const size_t count = list.size();
  std::vector<std::string> found{existingPath(first)};
  std::string folder = pathFolder(base);
  std::string title = base.substr(folder.size());
  for (size_t tried = 1; found.size() < count && tried < 2 * count; ++tried) {
    std::string next = nextName(title, 0);
    if (next.empty() || next == title) break;
    title = next;
    if (fileExists(folder + title + ext)) found.push_back(existingPath(folder + title + ext));
  }
  if (reverse) std::reverse(found.begin(), found.end());
  list.resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) list[i].file = found[i];
  return 0;
}

}  // namespace

std::string escapeListItem(const std::string& item) {
  std::string out;
  for (char c : item) {
    if (std::strchr(kListSpecials, c)) out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> sortSetFiles(std::vector<std::string> files) {
  std::sort(files.begin(), files.end(), nameOrder);
  // The set's own exchange rule also swaps equal neighbours, so it never settles by
  // itself: one pass per file bounds it.
  for (size_t pass = 0; pass < files.size(); ++pass)
    for (size_t i = 0; i + 1 < files.size(); ++i)
      if (exchanges(files[i], files[i + 1]))
        std::swap(files[i], files[i + 1]);
  return files;
}

bool isWholePanorama(int32_t width, int32_t height) {
  return static_cast<double>(width) > 1.7 * static_cast<double>(height);
}

std::string nextName(const std::string& text, size_t length) {
  std::string s = text.substr(0, length == 0 || length > text.size() ? text.size() : length);
  if (s.empty()) return s;
  const unsigned char last = static_cast<unsigned char>(s.back());
  if (std::isdigit(last)) {
    for (size_t i = s.size(); i-- > 0;) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return "";  // carry out of the leftmost digit
      if (s[i] != '9') {
        ++s[i];
        return s;
      }
      s[i] = '0';
      if (i == 0 || !std::isdigit(static_cast<unsigned char>(s[i - 1]))) {
        if (i != 0) return "";
        return "1" + s;
      }
    }
    return "";
  }
  if (std::isalpha(last)) {
    for (size_t i = s.size(); i-- > 0;) {
      char& c = s[i];
      if (c == 'z' || c == 'Z') {
        c = c == 'z' ? 'a' : 'A';
        if (i == 0 || !std::isalpha(static_cast<unsigned char>(s[i - 1]))) return "";
        continue;
      }
      ++c;
      return s;
    }
    return "";
  }
  return s;
}

int parseSetName(CQXRmain& main, const std::string& setName, PanoImageList& list, int32_t& rotation,
                 int32_t& reverse, int32_t& fisheye) {
  const std::string name = lv::normalizePath(setName);
  const std::string folder = pathFolder(name);
  const std::string ext = pathExt(name);
  std::string listText;
  bool haveListText = false;
  int32_t count = 0;
  size_t baseEnd = 0;
  std::vector<std::string> groupFiles;
  const bool wildcard = name.find('*') != std::string::npos;
  if (wildcard) {
    listPatternFiles(main, name);
    groupFiles = takeGroup(main, setName, count);
  } else {
    count = std::max(sequenceCount(name, baseEnd), 0);
  }
  list.clear();
  list.resize(static_cast<size_t>(count));
  if (!pano().batch && !wildcard) {
    rotation = reverse = fisheye = 0;
    listText = lv::appProfile().getProfileString(kRecentFileData, setName, "");
    haveListText = !listText.empty();
  }
  if (wildcard) {
    count = fillListFiles(std::move(groupFiles), folder, list, reverse);
  } else if (haveListText) {
    count = applyListText(listText, folder, list, rotation, reverse, fisheye);
  } else if (count > 0) {
    int result = findSequence(name.substr(0, baseEnd), ext, list, reverse);
    if (result != 0) {
      list.clear();
      return result;
    }
  }
  for (PanoImage& image : list) {
    if (image.file.empty()) image.file = name;
    image.name = pathTitle(image.file);
  }
  return 0;
}

int loadImageSet(CQXRmain& main) {
  PanoModule& m = pano();
  PanoImageList list;
  int32_t rotation = m.rotation, reverse = m.reverse, fisheye = m.fisheye;
  int result = parseSetName(main, main.setName, list, rotation, reverse, fisheye);
  if (result != 0) return result;
  if (list.empty() && !m.batch) {
    // A name that finds no image (a folder, a pattern that matches nothing) would leave
    // an empty window and the user guessing: say why nothing was loaded. (A batch job
    // says it on its own line.)
    showMessage(0, "WARNING", "Can't load images %s\nNo image file has that name: name the images, as in %s",
                main.setName.c_str(), lv::folderExists(main.setName) ? (main.setName + "/*.jpg").c_str()
                                                                      : "\"photos/*.jpg\"");
    return static_cast<int>(BUS_NOTHING);
  }
  m.rotation = rotation;
  m.reverse = reverse;
  m.fisheye = fisheye;
  return openImages(main, list);
}
