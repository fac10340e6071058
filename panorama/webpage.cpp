// The web page of a saved panorama and the viewer files it needs.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/outputs.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/save.h"
#include "panorama/webescape.h"
#include "platform/clocale.h"
#include "platform/fileio.h"
#include "platform/tempdir.h"

namespace {

constexpr int kSaveFailed = static_cast<int>(0xf0000005u);
constexpr const char* kDefaultText = " <default>";
constexpr const char* kJavaDownload = "https://www.java.com/download/";
constexpr const char* kQuickTimeDownload = "https://support.apple.com/downloads/quicktime";

// The page text as the templates give it; written with CR LF line ends, as text files of
// the panorama pages always were.
class Page {
 public:
  void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
      std::string piece(static_cast<size_t>(n) + 1, '\0');
      std::vsnprintf(piece.data(), piece.size(), format, args);
      piece.resize(static_cast<size_t>(n));
      text_ += piece;
    }
    va_end(args);
  }
  std::string withCrLf() const {
    std::string out;
    out.reserve(text_.size() + text_.size() / 16);
    for (char c : text_) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

 private:
  std::string text_;
};

bool isSet(const std::string& value, const std::string& def) { return value != def && !value.empty(); }

// The page's view of the settings and the last composition.
struct PageValues {
  const PanoSettings& s = panoSettings();
  std::string title;     // escaped for HTML text
  std::string titleJs;   // escaped for a script string
  std::string base;      // escaped for an attribute
  std::string baseJs;
  std::string partial;   // ",'partial'" for a panorama that is not a closed ring
  float angle = 360.0f;  // covered angle, 360 in place of 0
  std::string begin, end;
};

float sliderValue(int32_t n) { return percentToScale(static_cast<float>(n)); }

float startVelocity(const PanoSettings& s) {
  float v = sliderValue(s.initialVel) * 0.1f;
  return (s.moveMode == 2 || s.moveMode == 4) ? -v : v;
}

bool hasVelocity(const PanoSettings& s) { return s.moveMode > 0 && s.initialVel != 0; }

int copyViewerFile(const char* file) {
  return copyFile(pathFolder(currentOutputPath()), programFolder(), file, 0);
}

void copyPanelPictures() {
  if (!panoSettings().savePanel) return;
  copyViewerFile("panel.jpg");
  copyViewerFile("slider.jpg");
}

int saveJAR() {
  if (panoSettings().saveFormat != kSaveQxr) return 0;
  traceLog("saveJAR\n");
  copyViewerFile("QXRview.jar");
  copyPanelPictures();
  return 0;
}

int saveJS() {
  traceLog("saveJS\n");
  copyViewerFile("QXRview.js");
  copyPanelPictures();
  return 0;
}

void writeScriptHead(Page& page) {
  saveJS();
  page.put("<head>\n<script src='%s'></script>\n</head>\n", "QXRview.js");
}

// What a browser without the viewer's plug-in shows inside the applet or object.
void writeAlternate(Page& page, const PageValues& v, int32_t format, int32_t width, int32_t height) {
  int32_t alter = v.s.alterFormat;
  if (alter < 1 || alter > 3) return;
  const char* address = format == kSaveMovie ? kQuickTimeDownload : kJavaDownload;
  const char* plugin = format == kSaveMovie ? "Quick Time" : "Java";
  if (alter == 1) {
    page.put("      <table border=1 cellspacing=0 cellpadding=0>\n"
             "        <td width=%d height=%d align='center' valign='top'><br><br>\n"
             "        <b>To view this content please install\n        <a href='%s' target='top'>%s</a>.</b></td>\n"
             "      </table>\n",
             width, height, address, plugin);
  } else if (alter == 2) {
    page.put("      <table border=0 cellspacing=0 cellpadding=0>\n"
             "        <td width=%d height=%d align='center' valign='top'>\n        <img src='%s.jpg'><br>\n"
             "        <b>%s\n        <a href='%s' target='top'>%s</a>.</b></td>\n      </table>\n",
             width, height, v.base.c_str(),
             format == kSaveMovie ? "For best quality please install" : "for best quality please install", address,
             plugin);
  } else {
    page.put("      <table border=0 cellspacing=0 cellpadding=0>\n"
             "        <td width=%d height=%d align='center' valign='top'>\n"
             "        <script>createPanorama(%d,%d,'%s.jpg'%s)</script>\n"
             "        <b>for best quality please install\n        <a href='%s' target='top'>%s</a>.</b>%s\n"
             "      </table>\n",
             width, height, width, height, v.baseJs.c_str(), v.partial.c_str(), address, plugin,
             format == kSaveMovie ? "\n        <br><b>use mouse or arrow keys to navigate!</b></td>" : "</td>");
  }
}

void writePlainJpegPage(Page& page, const PageValues& v, const std::string& normalised) {
  int32_t w = pano().composedWidth, h = pano().composedHeight;
  double size = static_cast<double>(fileSize(normalised + ".jpg")) / 1024;
  const char* unit = "K";
  if (size >= 1024) {
    size /= 1024;
    unit = "M";
  }
  page.put("<html>\n<body>\n<center>\n\n<h1>%s</h1>\n<p><hr></p>\n\n%s\n\n"
           "<div style='width:%dpx; overflow:scroll; overflow-y:hidden;'>\n  <img src='%s.jpg' width=%d height=%d>\n"
           "</div>\n\n%s\n\n<br><b>image resolution: %dx%d    size: %0.1f%s</b>\n\n<p><hr></p>\n</center>\n"
           "</body>\n</html>\n",
           v.title.c_str(), v.begin.c_str(), v.s.outputWidth, v.base.c_str(),
           h > 0 ? static_cast<int32_t>(static_cast<int64_t>(w) * v.s.outputHeight / h) : 0, v.s.outputHeight,
           v.end.c_str(), w, h, size, unit);
}

void writeLinkCalls(Page& page, const CQXRmain& main) {
  if (main.linkCount() > kMaxOutputLinks)
    traceLog("saveHTML: %d hotspots, the page keeps the first %d\n", main.linkCount(), kMaxOutputLinks);
  for (int32_t k = 0; k < std::min<int32_t>(main.linkCount(), kMaxOutputLinks); ++k) {
    const PanoLink& l = main.links[static_cast<size_t>(k)];
    page.put("  <script>setLink(%2d,%2d,%2d,%2d,'%s'", l.rect[0], l.rect[1], l.rect[2], l.rect[3],
             jsEscape(l.url).c_str());
    if (l.type == kLinkImage && !l.imagePath.empty())
      page.put(",'%s.jpg'", jsEscape(urlEncode(hotspotPictureName(l))).c_str());
    else
      page.put(",'%s'", "hotspot.gif");
    if (!l.description.empty()) page.put(",'%s'", jsEscape(l.description).c_str());
    page.put(")</script>\n");
  }
}

// The script viewer follows only web, mail and relative addresses (QXRview.js): the
// user learns which hotspots of the page will not lead anywhere, and why.
void reportUnfollowedLinks(const CQXRmain& main) {
  std::string names;
  int32_t count = 0;
  for (int32_t k = 0; k < std::min<int32_t>(main.linkCount(), kMaxOutputLinks); ++k) {
    const PanoLink& l = main.links[static_cast<size_t>(k)];
    if (pageFollowsUrl(l.url)) continue;
    traceLog("saveHTML: hotspot '%s' leads to '%.200s', which the page does not follow\n", l.name.c_str(), l.url.c_str());
    if (++count <= 5) names += (names.empty() ? "\"" : ", \"") + l.name + "\"";
  }
  if (count == 0) return;
  if (count > 5) names += " and " + std::to_string(count - 5) + " more";
  showMessage(0, "WARNING",
              "The published page does not follow the address of hotspot %s: it follows only http, https, mailto "
              "and relative addresses.",
              names.c_str());
}

void writeScriptPage(Page& page, const PageValues& v, const CQXRmain& main) {
  const PanoSettings& s = v.s;
  saveJS();
  page.put("<html>\n<head>\n<script src='%s'></script>\n</head>\n<body>\n\n<center>\n", "QXRview.js");
  if (!s.savePanel) page.put("<h1>%s</h1>\n", v.title.c_str());
  page.put("<p><hr></p>\n\n%s\n\n<table>\n <td>\n", v.begin.c_str());
  if (s.savePanel)
    page.put("  <script>createPanorama('panel.jpg','slider.jpg','%s.jpg','%s'%s)</script>\n", v.baseJs.c_str(),
             v.titleJs.c_str(), v.partial.c_str());
  else
    page.put("  <script>createPanorama(%d,%d,'%s.jpg'%s)</script>\n", s.outputWidth, s.outputHeight, v.baseJs.c_str(),
             v.partial.c_str());
  if (s.initialPos[0] != 0)
    page.put("  <script>setPos(%0.0f,0,0)</script>\n",
             -(s.outputWidth / 2) - static_cast<double>(s.initialPos[0]) * pano().composedWidth / v.angle);
  if (hasVelocity(s)) page.put("  <script>setVel(%0.3f,0,0)</script>\n", startVelocity(s));
  writeLinkCalls(page, main);
  if (s.alterFormat > 0) page.put("  <noscript>To view this content, JavaScript must be enabled.</noscript>\n");
  page.put(" </td>\n</table>\n\n%s\n\n%s<p><hr></p>\n</center>\n</body>\n</html>\n", v.end.c_str(),
           s.savePanel ? "" : "<b>use mouse or arrow keys to navigate!</b>\n\n");
}

void writeMoviePage(Page& page, const PageValues& v, const CQXRmain& main) {
  const PanoSettings& s = v.s;
  double pan = v.angle - s.initialPos[0];
  page.put("<html>\n");
  if (s.alterFormat == 3) writeScriptHead(page);
  // No codebase attribute: it would point the browser at an installer cabinet to
  // download and run; the alternate content links the vendor's download page instead.
  page.put("<body>\n<center>\n\n<h1>%s</h1>\n<p><hr></p>\n\n%s\n\n<object width=%d height=%d\n"
           "  classid='clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B'>\n"
           "  <param name=src value='%s.mov'>\n  <param name=scale value=tofit>\n  <param name=controller value=%s>\n",
           v.title.c_str(), v.begin.c_str(), s.outputWidth, s.outputHeight, v.base.c_str(), "true");
  if (s.initialPos[0] != 0) page.put("  <param name=pan value=%0.0f>\n", pan);
  if (s.progressMode == 0) page.put("  <param name=showlogo value=false>\n");
  if (main.linkCount() > 0) page.put("  <param name=saveembedtags value=true>\n");
  page.put(" <comment>\n <embed width=%d height=%d\n  pluginspage='%s'\n  src='%s.mov' scale=tofit controller=%s",
           s.outputWidth, s.outputHeight, kQuickTimeDownload, v.base.c_str(), "true");
  if (s.initialPos[0] != 0) page.put(" pan=%0.0f", pan);
  if (s.progressMode == 0) page.put(" showlogo=false");
  if (main.linkCount() > 0) page.put(" saveembedtags=true");
  page.put(">\n <noembed>\n </comment>\n");
  writeAlternate(page, v, kSaveMovie, s.outputWidth, s.outputHeight);
  page.put(" </noembed></embed>\n</object>\n\n%s\n\n<p><hr></p>\n</center>\n</body>\n</html>\n", v.end.c_str());
}

void writeAppletParameters(Page& page, const PageValues& v, const std::string& rawTitle) {
  const PanoSettings& s = v.s;
  page.put("  <param name=archive value='%s'>\n", "QXRview.jar");
  page.put("  <param name=data    value='%s.qxr'>\n", v.base.c_str());
  if (s.savePanel) {
    page.put("  <param name=panel   value=%d>\n", 1);
    if (rawTitle != kDefaultText) page.put("  <param name=title   value='%s'>\n", v.title.c_str());
  }
  if (isSet(s.webHome, s.defaultWebHome)) page.put("  <param name=home    value='%s'>\n", htmlEscape(s.webHome).c_str());
  if (isSet(s.loadingText, s.defaultLoadingText))
    page.put("  <param name=loading value='%s'>\n", htmlEscape(s.loadingText).c_str());
  if (isSet(s.loadingImage, s.defaultLoadingImage))
    page.put("  <param name=background value='%s'>\n", htmlEscape(s.loadingImage).c_str());
  if (s.progressMode != 2) page.put("  <param name=progress value=%d>\n", s.progressMode);
  if (s.initialPos[0] != 0) page.put("  <param name=posX    value=%0.3f>\n", s.initialPos[0] / v.angle);
  const char* sens[3] = {"  <param name=sensX   value=%0.3f>\n", "  <param name=sensY   value=%0.3f>\n",
                         "  <param name=sensZ   value=%0.3f>\n"};
  for (int i = 0; i < 3; ++i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (s.mouseSens[i] != 50) page.put(sens[i], sliderValue(s.mouseSens[i]));
#pragma GCC diagnostic pop
  }
  if (!v.partial.empty() && (s.moveMode == 1 || s.moveMode == 2)) page.put("  <param name=reverse value=%d>\n", 0);
  if (hasVelocity(s)) page.put("  <param name=velX    value=%0.3f>\n", startVelocity(s));
}

void writeAppletPage(Page& page, const PageValues& v, const CQXRmain& main, bool multi, const std::string& rawTitle) {
  const PanoSettings& s = v.s;
  int32_t aw = s.savePanel ? 504 : s.outputWidth, ah = s.savePanel ? 304 : s.outputHeight;
  saveJAR();
  page.put("<html>\n");
  if (s.alterFormat == 3) writeScriptHead(page);
  page.put("<body>\n<center>\n\n");
  if (!s.savePanel) page.put("<h1>%s</h1>\n", v.title.c_str());
  page.put("<p><hr></p>\n");
  if (multi) page.put("<table border=0><tr><td>\n");
  page.put("\n%s\n\n", v.begin.c_str());
  page.put("<applet %s width=%d height=%d code='QXRview.class'>\n", multi ? "id='QXRview'" : "", aw, ah);
  writeAppletParameters(page, v, rawTitle);
  writeAlternate(page, v, kSaveQxr, aw, ah);
  page.put("</applet>\n\n%s\n\n", v.end.c_str());
  if (multi) {
    page.put("</td><td valign=top>\n <table border=0><tr><td>\n");
    for (const std::string& n : main.outputNames)
      page.put("  <a href=\"javascript:document.QXRview.qxr ('port.Main.url=%s.qxr');\"><b>%s</b></a><br>\n",
               htmlEscape(jsEscape(urlEncode(n))).c_str(), htmlEscape(n).c_str());
    page.put(" </td></tr></table>\n</td></tr></table>\n");
  }
  if (!s.savePanel) page.put("<br><b>use mouse or arrow keys to navigate!</b>\n\n");
  page.put("<p><hr></p>\n</center>\n</body></html>\n");
}

// The page path (without ".html") and whether it links several panoramas.
std::string pagePath(const CQXRmain& main, const std::string& name, int preview, const std::string& normalised,
                     bool& multi) {
  multi = false;
  if (preview) return pathFolder(name) + "preview";
  if (!main.outputName.empty() && !main.outputNames.empty()) {
    multi = main.outputNames.size() > 1;
    std::string title = pathTitle(main.outputName);
    std::string file = main.outputName.substr(main.outputName.find_last_of("/\\") + 1);
    return pathFolder(main.outputName) + (file.empty() ? main.outputNames.front() : title);
  }
  return normalised;
}

bool writePageFile(lv::ReplaceFile& replacement, const std::string& text) {
  return lv::writeFile(replacement.tempPath(), text) && replacement.commit();
}

}  // namespace

std::string defaultTitle(const CQXRmain& main, const std::string& setName) {
  if (pano().singlePanorama || fileExt(setName) == ".QXP") return pathTitle(setName);
  std::string folder = pathFolder(setName);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':')) folder.pop_back();
  if (folder.size() > 1) return folder.substr(folder.find_last_of("/\\") + 1);
  (void)main;
  size_t hash = setName.rfind('#');
  if (hash != std::string::npos && hash > 0) {
    size_t digits = hash;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(setName[digits - 1]))) --digits;
    if (digits > 0) return pathTitle(setName.substr(0, digits));
  }
  return pathTitle(setName);
}

int saveHTML(CQXRmain& main, const std::string& name, int preview) {
  lv::CLocaleScope cLocale;
  const PanoSettings& s = panoSettings();
  // One extension goes, once: a dotted name such as trip.2024.05.jpg keeps its title.
  std::string base = pathTitle(name);
  std::string normalised = pathFolder(name) + base;
  std::string rawTitle = s.webTitle != kDefaultText ? s.webTitle : defaultTitle(main, main.setName);
  main.outputNames.push_back(base);
  PageValues v;
  v.title = htmlEscape(rawTitle);
  v.titleJs = jsEscape(rawTitle);
  // The base name stands in the page as a relative address: '#', '?' and '%' of a file
  // name would otherwise start a fragment, a query or an escape.
  v.base = htmlEscape(urlEncode(base));
  v.baseJs = jsEscape(urlEncode(base));
  const char* marker = s.saveFormat == kSaveMovie ? "QTVR" : "QXR";
  v.begin = std::string("<!----- begin of ") + marker + " Panorama code ----->";
  v.end = std::string("<!----- end of ") + marker + " Panorama code ----->";
  bool multi = false;
  std::string path = pagePath(main, name, preview, normalised, multi) + ".html";
  traceLog("saveHTML %s\n", path.c_str());
  // The page's file is made first: when it cannot be, nothing else is copied.
  lv::ReplaceFile replacement(path);
  if (replacement.tempPath().empty()) return showMessage(kSaveFailed, "WARNING", "Can't make file %s", path.c_str());
  v.partial = pano().coveredAngle < 360.0f ? ",'partial'" : "";
  v.angle = pano().coveredAngle != 0.0f ? pano().coveredAngle : 360.0f;
  Page page;
  switch (s.saveFormat) {
    case kSavePlainJpeg: writePlainJpegPage(page, v, normalised); break;
    case kSaveScriptJpeg: writeScriptPage(page, v, main); break;
    case kSaveMovie: writeMoviePage(page, v, main); break;
    default: writeAppletPage(page, v, main, multi, rawTitle); break;
  }
  if (!writePageFile(replacement, page.withCrLf()))
    return showMessage(kSaveFailed, "WARNING", "Can't make file %s", path.c_str());
  if (s.saveFormat == kSaveScriptJpeg && !preview) reportUnfollowedLinks(main);
  return 0;
}
