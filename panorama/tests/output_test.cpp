// The writers of a saved panorama: output format by name, the movie's hotspot index image
// and table, cube faces, and the web pages of the four formats.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bus.h"
#include "core/recordingstream.h"
#include "core/trace.h"
#include "filelib/image.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "panorama/outputs.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/save.h"
#include "panorama/tests/output_fixture.h"
#include "panorama/webescape.h"

namespace fs = std::filesystem;

namespace {

using outputtest::Outputs;
using outputtest::readFile;
using outputtest::scratch;

TEST_F(Outputs, TheNameChoosesTheFormat) {
  struct Row {
    int32_t before;
    const char* name;
    int32_t after;
  } rows[] = {{3, "a.qxr", 0}, {0, "a.MOV", 1}, {0, "a.jpg", 3}, {2, "a.jpg", 2}, {3, "a.jpg", 3},
              {1, "a.tif", 1}, {2, "noext", 2}, {0, "/x.qxr/a", 0}};
  for (const Row& row : rows) {
    panoSettings().saveFormat = row.before;
    formatFromName(row.name);
    EXPECT_EQ(panoSettings().saveFormat, row.after) << row.name;
  }
}

TEST(CubeFaces, EachAxisHasItsFaceAndTheFaceCentre) {
  struct Row {
    CVector d;
    int face;
    float u, v;
  } rows[] = {{{1, 0, 0}, 0, 1, 1},  {{0, 1, 0}, 3, 1, 1},  {{-1, 0, 0}, 2, 1, 1}, {{0, -1, 0}, 1, 1, 1},
              {{0, 0, 1}, 4, 1, 1},  {{0, 0, -1}, 5, 1, 1}, {{1, 0.5f, 0.5f}, 0, 0.5f, 0.5f},
              {{0.25f, 0, -1}, 5, 1, 0.75f}};
  for (const Row& row : rows) {
    float u = -9, v = -9;
    EXPECT_EQ(cubeFaceOf(row.d, u, v), row.face) << row.d.x << " " << row.d.y << " " << row.d.z;
    EXPECT_FLOAT_EQ(u, row.u);
    EXPECT_FLOAT_EQ(v, row.v);
  }
}

TEST(HotspotIndex, PaletteRunsCubeThenRampsThenBlack) {
  uint8_t p[768];
  hotspotPalette(p);
  auto entry = [&](int i) { return std::array<int, 3>{p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}; };
  EXPECT_EQ(entry(0), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(entry(1), (std::array<int, 3>{255, 255, 204}));  // blue varies fastest
  EXPECT_EQ(entry(36), (std::array<int, 3>{204, 255, 255}));  // red slowest
  EXPECT_EQ(entry(214), (std::array<int, 3>{0, 0, 51}));
  EXPECT_EQ(entry(215), (std::array<int, 3>{238, 0, 0}));
  EXPECT_EQ(entry(224), (std::array<int, 3>{17, 0, 0}));
  EXPECT_EQ(entry(225), (std::array<int, 3>{0, 238, 0}));
  EXPECT_EQ(entry(235), (std::array<int, 3>{0, 0, 238}));
  EXPECT_EQ(entry(245), (std::array<int, 3>{238, 238, 238}));
  EXPECT_EQ(entry(254), (std::array<int, 3>{17, 17, 17}));
  EXPECT_EQ(entry(255), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(Outputs, TheMovieTableHoldsAtMost254HotspotsAndEnds) {
  for (int i = 0; i < 300; ++i) addLink("Hotspot " + std::to_string(i + 1));
  qxrMain().links[0].url = "next.mov";
  qxrMain().links[1].url = "A<other.mov> T<myself>";
  qxrMain().links[1].description = "The hall";
  qxrMain().links[2].url = "page.html";
  std::vector<VRPanoHotSpot> table = hotspotTable(qxrMain());
  ASSERT_EQ(table.size(), 255u);
  EXPECT_EQ(table[0].id, 1);
  EXPECT_STREQ(table[0].url, "A<next.mov> T<myself>");
  EXPECT_STREQ(table[0].name, "next.mov");  // no text: the URL
  EXPECT_STREQ(table[1].url, "A<other.mov> T<myself>");
  EXPECT_STREQ(table[1].name, "The hall");
  EXPECT_STREQ(table[2].url, "page.html");
  EXPECT_STREQ(table[3].name, "Hotspot 4");  // neither: the name
  EXPECT_EQ(table[253].id, 254);
  EXPECT_EQ(table[254].id, 0);
}

// A flat movie image is the panorama turned a quarter: W' is the panorama's height, H' its
// width; panorama column i is image row H' - 1 - i.
TEST_F(Outputs, AnAreaAcrossTheRightEdgeWrapsOnlyOnAClosedRing) {
  PanoLink& link = addLink("Door");
  link.type = kLinkSolid;
  link.rect[0] = 98;  // centre column
  link.rect[1] = 0;   // centre row offset
  link.rect[2] = 10;
  link.rect[3] = 4;
  for (int cycled : {1, 0}) {
    CImage index;
    index.width = 20;
    index.height = 100;
    ASSERT_EQ(buildHotspotIndex(qxrMain(), index, cycled, 0.0f), 1);
    ASSERT_EQ(index.bytesPerPixel, 1);
    auto at = [&](int column, int row) { return index.pixels[row * 20 + column]; };
    // Panorama columns 93..99 are image rows 6..0; the rows of the area are 8..11.
    EXPECT_EQ(at(10, 0), 1) << cycled;
    EXPECT_EQ(at(10, 6), 1) << cycled;
    EXPECT_EQ(at(8, 3), 1) << cycled;
    EXPECT_EQ(at(11, 3), 1) << cycled;  // the last row of the rectangle is marked
    EXPECT_EQ(at(12, 3), 0) << cycled;
    EXPECT_EQ(at(10, 7), 0) << cycled;
    // Columns 100..102 wrap to 0..2, image rows 99..97, on a closed ring only.
    EXPECT_EQ(at(10, 99), cycled) << cycled;
    EXPECT_EQ(at(10, 97), cycled) << cycled;
    EXPECT_EQ(at(10, 96), 0) << cycled;
  }
  CImage tooSmall;
  tooSmall.width = 5;
  tooSmall.height = 1;
  EXPECT_EQ(buildHotspotIndex(qxrMain(), tooSmall, 1, 0.0f), 0);
  EXPECT_EQ(tooSmall.pixels, nullptr);
}

TEST_F(Outputs, PlainJpegPageShowsTheImageAtTheBoxHeight) {
  fs::path dir = scratch("plain");
  panoSettings().saveFormat = kSavePlainJpeg;
  std::ofstream(dir / "room.jpg", std::ios::binary) << std::string(1572864, 'x');
  std::string text = page(dir / "room");
  EXPECT_EQ(text,
            "<html>\n<body>\n<center>\n\n<h1>Garden</h1>\n<p><hr></p>\n\n"
            "<!----- begin of QXR Panorama code ----->\n\n"
            "<div style='width:400px; overflow:scroll; overflow-y:hidden;'>\n"
            "  <img src='room.jpg' width=1000 height=250>\n</div>\n\n"
            "<!----- end of QXR Panorama code ----->\n\n"
            "<br><b>image resolution: 4000x1000    size: 1.5M</b>\n\n<p><hr></p>\n</center>\n</body>\n</html>\n");
  std::ofstream(dir / "room.jpg", std::ios::binary | std::ios::trunc) << std::string(512000, 'x');
  EXPECT_NE(page(dir / "room").find("size: 500.0K"), std::string::npos);
  // A panorama of no height (nothing composed) shows an empty image rather than dividing.
  pano().composedHeight = 0;
  text = page(dir / "room");
  EXPECT_NE(text.find("  <img src='room.jpg' width=0 height=250>\n"), std::string::npos);
  EXPECT_NE(text.find("image resolution: 4000x0"), std::string::npos);
}

TEST_F(Outputs, ScriptPageOfAPartialPanoramaWithMotionAndHotspots) {
  fs::path dir = scratch("script");
  PanoSettings& s = panoSettings();
  s.saveFormat = kSaveScriptJpeg;
  s.savePanel = 0;
  s.moveMode = 2;
  s.initialVel = 50;
  s.initialPos[0] = 90;
  pano().coveredAngle = 180.0f;
  PanoLink& link = addLink("Door");
  link.url = "next.html";
  link.rect[0] = 5, link.rect[1] = 6, link.rect[2] = 70, link.rect[3] = 80;
  link.imagePath = "/spots/door.tga";
  PanoLink& plain = addLink("Exit");
  plain.type = kLinkSolid;
  plain.url = "out.html";
  plain.description = "Way out";
  PanoLink& stray = addLink("../Attic");
  stray.imagePath = "/spots/attic.tga";
  std::string text = page(dir / "hall");
  // The picture by the name it was saved under, inside the page's folder.
  EXPECT_NE(text.find("  <script>setLink( 0, 0, 0, 0,'','_._Attic.jpg')</script>\n"), std::string::npos);
  EXPECT_NE(text.find("<h1>Garden</h1>\n"), std::string::npos);
  EXPECT_NE(text.find("  <script>createPanorama(400,250,'hall.jpg','partial')</script>\n"), std::string::npos);
  // -(400 / 2) - 90 x 4000 / 180
  EXPECT_NE(text.find("  <script>setPos(-2200,0,0)</script>\n"), std::string::npos);
  EXPECT_NE(text.find("  <script>setVel(-0.100,0,0)</script>\n"), std::string::npos);
  EXPECT_NE(text.find("  <script>setLink( 5, 6,70,80,'next.html','Door.jpg')</script>\n"), std::string::npos);
  EXPECT_NE(text.find("  <script>setLink( 0, 0, 0, 0,'out.html','hotspot.gif','Way out')</script>\n"),
            std::string::npos);
  EXPECT_NE(text.find("<b>use mouse or arrow keys to navigate!</b>\n\n<p><hr></p>"), std::string::npos);
  // A closed ring, no motion, no start position: none of those calls.
  pano().coveredAngle = 360.0f;
  s.moveMode = 0;
  s.initialPos[0] = 0;
  s.savePanel = 1;
  text = page(dir / "hall");
  EXPECT_NE(text.find("createPanorama('panel.jpg','slider.jpg','hall.jpg','Garden')"), std::string::npos);
  EXPECT_EQ(text.find("partial"), std::string::npos);
  EXPECT_EQ(text.find("setVel"), std::string::npos);
  EXPECT_EQ(text.find("setPos"), std::string::npos);
  EXPECT_EQ(text.find("<h1>"), std::string::npos);
}

TEST_F(Outputs, TextsFromProjectsCannotRunAsScript) {
  fs::path dir = scratch("escape");
  PanoSettings& s = panoSettings();
  s.saveFormat = kSaveScriptJpeg;
  s.savePanel = 1;
  s.webTitle = "Tom's </script><script>alert(1)</script>";
  PanoLink& link = addLink("L");
  link.url = "javascript:x'+alert(2)+'";
  link.description = "a\nb\\c<d";
  std::string text = page(dir / "x");
  EXPECT_EQ(text.find("alert(1)</script>"), std::string::npos);
  EXPECT_NE(text.find("'Tom\\'s \\x3C/script\\x3E\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E'"), std::string::npos);
  EXPECT_NE(text.find("'javascript:x\\'+alert(2)+\\''"), std::string::npos);
  EXPECT_NE(text.find("'a\\nb\\\\c\\x3Cd'"), std::string::npos);
  s.savePanel = 0;
  text = page(dir / "x");
  EXPECT_NE(text.find("<h1>Tom&#39;s &lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;</h1>"), std::string::npos);
}

// Line and paragraph separators end a string literal in older script engines.
TEST_F(Outputs, SeparatorsInProjectTextsAreEscapedForScript) {
  fs::path dir = scratch("separators");
  panoSettings().saveFormat = kSaveScriptJpeg;
  PanoLink& link = addLink("L");
  link.url = "a\xE2\x80\xA8" "b.html";
  link.description = "one\xE2\x80\xA9two \xE2\x80\x94 three";
  std::string text = page(dir / "x");
  EXPECT_NE(text.find("'a\\u2028b.html'"), std::string::npos) << text;
  // Other characters of the same lead byte stay as they are (here an em dash).
  EXPECT_NE(text.find("'one\\u2029two \xE2\x80\x94 three'"), std::string::npos) << text;
  EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(text.find("\xE2\x80\xA9"), std::string::npos);
}

// A panorama or hotspot named like an address stays a file beside the page.
TEST_F(Outputs, NamesWithAColonStayRelativeAddresses) {
  fs::path dir = scratch("colon");
  panoSettings().saveFormat = kSaveScriptJpeg;
  panoSettings().savePanel = 0;
  PanoLink& link = addLink("javascript:alert(1)");
  link.type = kLinkImage;
  link.imagePath = "/spots/door.tga";
  std::string text = page(dir / "c:room");
  EXPECT_NE(text.find("'c%3Aroom.jpg'"), std::string::npos) << text;
  EXPECT_NE(text.find("'javascript%3Aalert(1).jpg'"), std::string::npos) << text;
  EXPECT_EQ(text.find("'javascript:"), std::string::npos) << text;
}

TEST(PageLinks, TheScriptViewerFollowsWebMailAndRelativeAddressesOnly) {
  struct Case {
    const char* url;
    bool followed;
  };
  const Case cases[] = {
      {"next.html", true}, {"rooms/hall.html#door", true}, {"//example.org/x", true}, {"", true},
      {"https://example.org/", true}, {"HTTP://example.org/", true}, {"mailto:me@example.org", true},
      {"a:b/../c", false},  // a scheme, however odd
      {"javascript:alert(1)", false}, {"  JaVaScRiPt:alert(1)", false}, {"java\tscr\nipt:alert(1)", false},
      {"\x01\x1fjavascript:alert(1)", false}, {"vbscript:x", false}, {"data:text/html,<b>x</b>", false},
      {"file:///etc/passwd", false}, {"java script:x", true}, {"1http:x", true},
      // What the viewer trims first: no-break space, line separator, byte order mark.
      {"\xC2\xA0javascript:alert(1)", false}, {"\xE2\x80\xA8javascript:alert(1)", false},
      {"\xEF\xBB\xBF\x01javascript:x", false}, {"\xE3\x80\x80 https://example.org/", true},
      // A control character in front stops the trim: the no-break space after it stays
      // part of the address, which then has no scheme.
      {"\x01\xC2\xA0javascript:x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(pageFollowsUrl(c.url), c.followed) << c.url;
}

std::vector<std::string> g_pageWarnings;

// The warnings about hotspot addresses (not those about viewer files missing here).
int recordPageWarning(const std::string& text, const std::string&, uint32_t) {
  if (text.find("does not follow") != std::string::npos) g_pageWarnings.push_back(text);
  return lv::IDOK;
}

// The page keeps the address (the viewer refuses it), and the save names the hotspots.
TEST_F(Outputs, TheSaveNamesTheHotspotsWhoseAddressThePageDoesNotFollow) {
  fs::path dir = scratch("unfollowed");
  panoSettings().saveFormat = kSaveScriptJpeg;
  const char* urls[] = {"next.html", "javascript:alert(1)", "mailto:a@example.org", "data:text/html,x",
                        "https://example.org", "vbscript:x", "JAVASCRIPT:y", "\tjavascript:z", "file:///tmp/x"};
  int i = 0;
  for (const char* url : urls) addLink("Spot " + std::to_string(++i)).url = url;
  lv::setNoticeHandler(&recordPageWarning);
  g_pageWarnings.clear();
  std::string text = page(dir / "x");
  ASSERT_EQ(g_pageWarnings.size(), 1u);
  const std::string& w = g_pageWarnings[0];
  for (const char* name : {"\"Spot 2\"", "\"Spot 4\"", "\"Spot 6\"", "\"Spot 7\"", "\"Spot 8\""})
    EXPECT_NE(w.find(name), std::string::npos) << name << " in " << w;
  EXPECT_NE(w.find("and 1 more"), std::string::npos) << w;
  EXPECT_EQ(w.find("\"Spot 1\""), std::string::npos) << w;
  EXPECT_NE(w.find("http, https, mailto and relative"), std::string::npos) << w;
  EXPECT_NE(text.find("'javascript:alert(1)'"), std::string::npos);
  // A page without such hotspots, and a preview, say nothing.
  g_pageWarnings.clear();
  page(dir / "x", 1);
  qxrMain().links.resize(1);
  page(dir / "x");
  EXPECT_TRUE(g_pageWarnings.empty());
  lv::setNoticeHandler(nullptr);
}

TEST_F(Outputs, AppletPageWithThePanelAndItsParameters) {
  fs::path dir = scratch("applet");
  PanoSettings& s = panoSettings();
  s.saveFormat = kSaveQxr;
  s.savePanel = 1;
  s.alterFormat = 2;
  s.mouseSens[0] = 100;
  s.mouseSens[1] = 0;
  s.progressMode = 1;
  s.initialPos[0] = 36;
  s.moveMode = 1;
  s.initialVel = 100;
  pano().coveredAngle = 0.0f;  // unknown: counts as a partial panorama of 360 degrees
  std::string text = page(dir / "room");
  EXPECT_NE(text.find("<applet  width=504 height=304 code='QXRview.class'>\n"), std::string::npos);
  EXPECT_NE(text.find("  <param name=archive value='QXRview.jar'>\n  <param name=data    value='room.qxr'>\n"
                      "  <param name=panel   value=1>\n  <param name=title   value='Garden'>\n"),
            std::string::npos);
  EXPECT_NE(text.find("  <param name=progress value=1>\n  <param name=posX    value=0.100>\n"
                      "  <param name=sensX   value=10.000>\n  <param name=sensY   value=0.000>\n"
                      "  <param name=reverse value=0>\n  <param name=velX    value=1.000>\n"),
            std::string::npos);
  EXPECT_EQ(text.find("sensZ"), std::string::npos);
  EXPECT_EQ(text.find("<h1>"), std::string::npos);
  EXPECT_EQ(text.find("navigate"), std::string::npos);
  EXPECT_NE(text.find("        <img src='room.jpg'><br>\n        <b>for best quality please install\n"),
            std::string::npos);
  EXPECT_NE(text.find("' target='top'>Java</a>.</b></td>\n      </table>\n</applet>\n"), std::string::npos);
}

std::vector<std::string>& notices() {
  static std::vector<std::string> shown;
  return shown;
}
int recordNotice(const std::string& text, const std::string& caption, uint32_t) {
  notices().push_back(caption + ": " + text);
  return 0;
}

// The page's file is made before anything is copied for it: when it cannot be made,
// the one message is "Can't make file" with the page's path, and no viewer file is
// looked for (the test's program folder has none, so each copy would say so).
TEST_F(Outputs, APageThatCannotBeMadeCopiesNothing) {
  fs::path dir = scratch("unmade");
  std::ofstream(dir / "blocker") << "a file where the page's folder would be";
  lv::setNoticeHandler(&recordNotice);
  for (int32_t format : {kSaveQxr, kSaveScriptJpeg}) {
    notices().clear();
    panoSettings().saveFormat = format;
    panoSettings().savePanel = 1;
    const std::string name = (dir / "blocker" / "room").string();
    EXPECT_EQ(saveHTML(qxrMain(), name, 0), static_cast<int>(0xf0000005u));
    EXPECT_EQ(notices(), std::vector<std::string>{"WARNING: Can't make file " + name + ".html"}) << format;
  }
  lv::setNoticeHandler(nullptr);
}

TEST_F(Outputs, MoviePageAlwaysHasTheController) {
  fs::path dir = scratch("movie");
  PanoSettings& s = panoSettings();
  s.saveFormat = kSaveMovie;
  s.alterFormat = 0;
  s.progressMode = 0;
  std::string text = page(dir / "room");
  EXPECT_NE(text.find("<!----- begin of QTVR Panorama code ----->"), std::string::npos);
  EXPECT_NE(text.find("  <param name=src value='room.mov'>\n  <param name=scale value=tofit>\n"
                      "  <param name=controller value=true>\n  <param name=showlogo value=false>\n"),
            std::string::npos);
  EXPECT_NE(text.find("  src='room.mov' scale=tofit controller=true showlogo=false>\n"), std::string::npos);
  EXPECT_EQ(text.find("pan="), std::string::npos);
  EXPECT_EQ(text.find("codebase"), std::string::npos);  // no installer is offered from elsewhere
}

TEST_F(Outputs, BatchPagesAreNamedAfterTheOutputAndTheLastLinksThemAll) {
  fs::path dir = scratch("batch");
  panoSettings().saveFormat = kSaveQxr;
  qxrMain().outputName = (dir / "tour.qxr").string();
  ASSERT_EQ(saveHTML(qxrMain(), (dir / "tour").string(), 0), 0);
  std::string first = readFile(dir / "tour.html");
  EXPECT_EQ(first.find("id='QXRview'"), std::string::npos);
  ASSERT_EQ(saveHTML(qxrMain(), (dir / "tour_IMG_0101").string(), 0), 0);
  std::string both = readFile(dir / "tour.html");
  EXPECT_NE(both.find("<applet id='QXRview' width=504"), std::string::npos);
  EXPECT_NE(both.find("javascript:document.QXRview.qxr ('port.Main.url=tour.qxr');\"><b>tour</b></a><br>"),
            std::string::npos);
  EXPECT_NE(both.find("port.Main.url=tour_IMG_0101.qxr"), std::string::npos);
}

// A preview while the Options sheet is open and nothing changed reuses the last one whole:
// nothing is composed or written again. Otherwise the save runs (and fails here, with no
// images), leaving the re-render flag set.
TEST_F(Outputs, AnUnchangedPreviewIsReusedWhole) {
  fs::path dir = scratch("reuse");
  pano().batch = 1;  // nobody to ask about the missing images
  int sheet = 0;
  struct Row {
    int32_t rerender;
    void* sheet;
    int32_t preview;
    int result;
    int32_t rerenderAfter;
  } rows[] = {{0, &sheet, 1, 0, 0},
              {1, &sheet, 1, static_cast<int>(0xf0000005u), 1},
              {0, nullptr, 1, static_cast<int>(0xf0000005u), 0},
              {0, &sheet, 0, static_cast<int>(0xf0000005u), 0}};
  for (const Row& row : rows) {
    pano().rerender = row.rerender;
    qxrMain().optionsSheet = row.sheet;
    EXPECT_EQ(writeOutputs(qxrMain(), (dir / "$0000001").string(), row.preview), row.result) << row.rerender;
    EXPECT_EQ(pano().rerender, row.rerenderAfter);
    EXPECT_TRUE(qxrMain().outputNames.empty());
    EXPECT_FALSE(fs::exists(dir / "preview.html"));
  }
  qxrMain().optionsSheet = nullptr;
}

// A choice of output format that holds none of its values (-1 from a page with no
// button selected) is never written, and one found in the profile is not taken.
TEST_F(Outputs, NoFormatChoiceIsStoredOrTakenOutsideItsRange) {
  struct Row {
    int32_t PanoSettings::*field;
    const char* key;
  } rows[] = {{&PanoSettings::saveFormat, "SaveFormat"}, {&PanoSettings::alterFormat, "AlterFormat"}};
  lv::Profile& profile = lv::appProfile();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    PanoSettings& s = panoSettings();
    s.*row.field = 2;
    saveSettings();
    s.*row.field = -1;
    saveSettings();
    EXPECT_EQ(profile.getProfileInt("Settings", row.key, 9), 2);
    loadSettings();
    EXPECT_EQ(s.*row.field, 2);
    for (uint32_t stored : {0xFFFFFFFFu, 4u}) {
      profile.setDword("Settings", row.key, stored);
      s.*row.field = 3;
      loadSettings();
      EXPECT_EQ(s.*row.field, 3) << stored;
    }
    profile.setDword("Settings", row.key, 1);
    loadSettings();
    EXPECT_EQ(s.*row.field, 1);
  }
}

// This program's trace file, read back after the calls in between were traced.
class TraceCapture {
 public:
  TraceCapture() : path_(lv::programFolder() + "trace_" + lv::programName() + ".txt") {
    traceResetForTest();
    std::remove(path_.c_str());
    setTraceLevel(1);
  }
  std::string text() {
    setTraceLevel(0);
    traceResetForTest();
    return readFile(path_);
  }

 private:
  std::string path_;
};

// A picture of the given size, 3 or 4 bytes per pixel, saved as TGA.
std::string writePicture(const fs::path& path, int32_t width, int32_t height, int32_t bytes) {
  CImage image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = bytes;
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height * bytes), 200);
  image.pixels = pixels.data();
  EXPECT_TRUE(image.Save(path.string()));
  image.pixels = nullptr;
  return path.string();
}

// The pictures of image hotspots: named as one safe component inside the panorama
// folder, sized to their area, a mask beside a picture with alpha; a link without height
// or smaller than a pixel is left out with a trace line.
TEST_F(Outputs, HotspotPicturesStayInsideTheFolderAndSkipDegenerateAreas) {
  fs::path dir = scratch("pictures");
  fs::create_directories(dir / "out" / "room.qxr");
  std::string rgb = writePicture(dir / "spot.tga", 64, 32, 3);
  std::string rgba = writePicture(dir / "alpha.tga", 16, 16, 4);
  struct Row {
    const char* name;
    std::string picture;
    float widthAngle, heightAngle;
    const char* file;  // the picture written in the folder, "" none
    int32_t width, height;
    int32_t alpha;
    const char* trace;
  } rows[] = {
      {"../../evil", rgb, 20, 10, "_.__._evil.jpg", 64, 32, 0, nullptr},
      {"Door", rgb, 2, 1, "Door.jpg", 8, 8, 0, nullptr},  // 10 x 5 fitted to powers of two
      {"Glass", rgba, 10, 10, "Glass.jpg", 16, 16, 1, nullptr},
      {"Flat", rgb, 10, 0, "", 0, 0, 0, "save: hotspot Flat has no height, no picture written\n"},
      {"Upside", rgb, 10, -4, "", 0, 0, 0, "save: hotspot Upside has no height, no picture written\n"},
      {"Speck", rgb, 0.01f, 0.01f, "", 0, 0, 0, "save: hotspot Speck is smaller than a pixel, no picture written\n"},
  };
  for (const Row& row : rows) {
    PanoLink& link = addLink(row.name);
    link.imagePath = row.picture;
    link.area[2] = row.widthAngle;
    link.area[3] = row.heightAngle;
    link.alpha = 7;
  }
  pano().composedHeight = 200;
  SaveGeometry geometry;
  geometry.fullZoomAngle = 40.0f;
  TraceCapture trace;
  writeHotspotPictures(qxrMain(), (dir / "out" / "room").string(), geometry, kSaveQxr);
  std::string traced = trace.text();
  size_t written = 0;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(qxrMain().links[i].alpha, row.alpha);
    if (row.trace) {
      EXPECT_NE(traced.find(row.trace), std::string::npos) << traced;
    }
    if (!*row.file) continue;
    ++written;
    CImage picture;
    ASSERT_TRUE(picture.LoadInfo((dir / "out" / "room.qxr" / row.file).string()));
    EXPECT_EQ(picture.width, row.width);
    EXPECT_EQ(picture.height, row.height);
  }
  EXPECT_TRUE(fs::exists(dir / "out" / "room.qxr" / "Glass.gif"));
  // Nothing but the pictures and the one mask, and nothing outside the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out" / "room.qxr"), fs::directory_iterator()),
            static_cast<long>(written + 1));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(dir / "evil.jpg"));
}

// A movie of more hotspots than its one-byte ids can tell apart keeps the first 254 and
// says so in the trace.
TEST_F(Outputs, AMovieOfTooManyHotspotsTracesTheCap) {
  fs::path dir = scratch("movie_cap");
  for (int i = 0; i < 300; ++i) {
    PanoLink& link = addLink("H" + std::to_string(i));
    link.type = kLinkSolid;
    link.rect[0] = i % 64, link.rect[1] = 0, link.rect[2] = 2, link.rect[3] = 2;
  }
  CImage& work = qxrMain().work;
  work.Reset();
  work.width = 64;
  work.height = 32;
  work.bytesPerPixel = 3;
  auto* pixels = static_cast<uint8_t*>(std::calloc(64 * 32 * 3, 1));
  work.AdoptBuffer(kOwnPixels, pixels);
  SaveGeometry geometry;
  geometry.cycled = 1;
  TraceCapture trace;
  std::string movie = (dir / "room.mov").string();
  int result = makeQtvrMovie(qxrMain(), movie, geometry);
  std::string traced = trace.text();
  work.Reset();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::exists(movie));
  EXPECT_NE(traced.find("save: 300 hotspots, the movie keeps the first 254\n"), std::string::npos) << traced;
}

// The script page calls setLink for the hotspots the other outputs keep.
TEST_F(Outputs, AScriptPageOfTooManyHotspotsKeepsThe254First) {
  fs::path dir = scratch("page_cap");
  panoSettings().saveFormat = kSaveScriptJpeg;
  for (int i = 0; i < 300; ++i) addLink("H" + std::to_string(i)).type = kLinkSolid;
  TraceCapture trace;
  std::string text = page(dir / "room");
  EXPECT_NE(trace.text().find("saveHTML: 300 hotspots, the page keeps the first 254\n"), std::string::npos);
  size_t calls = 0;
  for (size_t at = text.find("setLink("); at != std::string::npos; at = text.find("setLink(", at + 1)) ++calls;
  EXPECT_EQ(calls, 254u);
}

// The panorama folder's scene stream as the FILE stream receives it.
class SceneStream : public Outputs {
 protected:
  void SetUp() override {
    Outputs::SetUp();
    ASSERT_EQ(bus_.addStream("MAIN", &qxrMain(), "DLF"), 0);
    ASSERT_EQ(bus_.addStream("FILE", &file_, "FILE"), 0);
    pano().panoramaTitle = "room";
  }
  void TearDown() override { bus_.deleteAllStreams(); }
  std::vector<RecordedDelivery> send(const SaveGeometry& geometry) {
    sendPanoramaScene(qxrMain(), "/out/room", geometry);
    while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
    }
    return file_.deliveries;
  }
  static const RecordedDelivery* find(const std::vector<RecordedDelivery>& records, const std::string& path) {
    for (const RecordedDelivery& d : records)
      if (d.path == path) return &d;
    return nullptr;
  }
  static int16_t shortAt(const RecordedDelivery& d) { return static_cast<int16_t>(d.payload[0] | d.payload[1] << 8); }

  QXRManager bus_;
  RecordingStream file_;
};

// The scene's material index of a link is a byte: the first 254 links are written, with
// a trace line for the rest; a picture's map name is the file the picture was saved as.
TEST_F(SceneStream, AtMost254HotspotsAndPictureNamesAsWritten) {
  for (int i = 0; i < 300; ++i) addLink("L" + std::to_string(i)).type = kLinkSolid;
  qxrMain().links[0].name = "a/b";
  qxrMain().links[0].type = kLinkImage;
  qxrMain().links[0].imagePath = "/spots/x.tga";
  TraceCapture trace;
  std::vector<RecordedDelivery> records = send(SaveGeometry());
  EXPECT_NE(trace.text().find("save: 300 hotspots, the scene keeps the first 254\n"), std::string::npos);
  const RecordedDelivery* materials = find(records, "FILE.INFO.MATERIAL");
  const RecordedDelivery* nodes = find(records, "FILE.INFO.NODE");
  ASSERT_TRUE(materials && nodes);
  EXPECT_EQ(shortAt(*materials), 255);
  EXPECT_EQ(shortAt(*nodes), 256);
  int quads = 0;
  for (const RecordedDelivery& d : records)
    if (d.path.size() > 6 && d.path.compare(d.path.size() - 6, 6, ".FLINK") == 0 && d.path.find("panorama") == std::string::npos) ++quads;
  EXPECT_EQ(quads, 254);
  const RecordedDelivery* last = find(records, "FILE.NODE.L253.FLINK");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->payload[4], 254);  // the last link's material
  EXPECT_EQ(find(records, "FILE.NODE.L254.FLINK"), nullptr);
  const RecordedDelivery* map = nullptr;
  for (const RecordedDelivery& d : records)
    if (d.path.find(".MAPNAME") != std::string::npos && d.path.find("room") == std::string::npos) map = &d;
  ASSERT_TRUE(map);
  EXPECT_EQ(std::string(map->payload.begin() + 1, map->payload.end()), hotspotPictureName(qxrMain().links[0]) + ".jpg");
  EXPECT_EQ(hotspotPictureName(qxrMain().links[0]), "a_b");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().path, "FILE.CLOSE");
}

// A name whose scene file would not fit a bus text sends nothing: the FILE stream is never
// left with records and no file.
TEST_F(SceneStream, ANameTooLongForTheSceneFileSendsNothing) {
  for (size_t length : {242u, 243u}) {
    std::string name = "/" + std::string(length - 1, 'n');
    EXPECT_EQ(sceneStreamFits(name), length == 242) << length;
    file_.deliveries.clear();
    int result = sendPanoramaScene(qxrMain(), name, SaveGeometry());
    while (bus_.handleMessage() != static_cast<int>(BUS_NOTHING)) {
    }
    if (length == 242) {
      EXPECT_EQ(result, 0);
      const RecordedDelivery* save = find(file_.deliveries, "FILE.SAVE");
      ASSERT_TRUE(save);
      EXPECT_EQ(save->payload[0], 255);
    } else {
      EXPECT_EQ(result, static_cast<int>(0xf0000005u));
      EXPECT_TRUE(file_.deliveries.empty());
    }
  }
}

// The records of a folder with two hotspots, in the order the viewer reads them.
TEST_F(SceneStream, RecordsInTheirOrder) {
  pano().coveredAngle = 20.0f;  // one strip column per image
  pano().composedWidth = 1000;
  SaveGeometry g;
  g.imageCount = 1;
  g.radius = 400;
  g.zoom = 1.5f;
  g.notPowerOfTwo = 1;
  g.seamTop = {0, 1000};
  g.seamBottom = {0, 1000};
  g.top = {{-10, 400, 50}, {10, 400, 50}};
  g.bottom = {{-10, 400, -50}, {10, 400, -50}};
  PanoLink& door = addLink("Door");
  door.type = kLinkWire;
  door.url = "next.qxr";
  door.target = "_self";
  door.description = "Next room";
  door.transparencyOn = 1;
  door.transparency = 50;
  door.colour = 0x112233;
  PanoLink& sign = addLink("Sign");
  sign.imagePath = "/spots/sign.tga";
  sign.alpha = 1;
  std::vector<std::string> seen;
  for (const RecordedDelivery& d : send(g)) {
    std::string hex;
    for (uint8_t b : d.payload) {
      char x[4];
      std::snprintf(x, sizeof x, "%02x", b);
      hex += x;
    }
    seen.push_back(d.path + " " + (hex.size() > 24 ? hex.substr(0, 24) + "..." : hex));
  }
  // Paths and the first bytes of their payloads, hexadecimal. Context paths ("." and
  // "..") move the path and are not delivered.
  const std::vector<std::string> expected = {
      "FILE ",
      "FILE.SAVE 162f6f75742f726f6f6d2e71...",
      "FILE.INFO ",
      "FILE.INFO.MATERIAL 030004726f6f6d04446f6f72...",
      "FILE.INFO.OBJECT 030004446f6f72045369676e",
      "FILE.INFO.NODE 04000643616d657261087061...",
      "FILE.INFO.CAMERA 01000643616d657261",
      "FILE.MODE ",
      "FILE.MODE.FILT 00",
      "FILE.MODE.RECT 00",
      "FILE.MODE.GRND 00",
      "FILE.MODE.ZBUF 00",
      "FILE.MODE.MAGN 01",
      "FILE.MODE.CORR 01",
      "FILE.MATERIAL.room ",
      "FILE.MATERIAL.room.MAPNAME 08726f6f6d2e6a7067",
      "FILE.MATERIAL.room.SELF ff",
      "FILE.MATERIAL.room.CANVAS 01",
      "FILE.MATERIAL.Door ",
      "FILE.MATERIAL.Door.SELF ff",
      "FILE.MATERIAL.Door.DIFFUSE 11223300",
      "FILE.MATERIAL.Door.TRANSP 7f",
      "FILE.MATERIAL.Sign ",
      "FILE.MATERIAL.Sign.SELF ff",
      "FILE.MATERIAL.Sign.DIFFUSE ffff0000",
      "FILE.MATERIAL.Sign.ALPHA 01",
      "FILE.MATERIAL.Sign.MAPNAME 085369676e2e6a7067",
      "FILE.NODE.Camera ",
      "FILE.NODE.Camera.TYPE 0643414d455241",
      "FILE.NODE.Camera.PARENT 000870616e6f72616d6100",
      "FILE.NODE.Camera.FOV 00003442",
      "FILE.NODE.Camera.ZOOM 0000c03f",
      "FILE.NODE.panorama ",
      "FILE.NODE.panorama.TYPE 064f424a454354",
      "FILE.NODE.panorama.STRIP 040000000000010203",
      "FILE.NODE.panorama.SVERT 040000000000803ff6ff9001...",
      "FILE.NODE.panorama.SUV 040000006f12833a00000000...",
      "FILE.NODE.panorama.PARENT 0004446f6f7200",
      "FILE.NODE.Door ",
      "FILE.NODE.Door.TYPE 064f424a454354",
      "FILE.NODE.Door.WIRE 01",
      "FILE.NODE.Door.GHOST 01",
      "FILE.NODE.Door.PARENT 0870616e6f72616d61045369...",
      "FILE.NODE.Door.HOTSPOT 086e6578742e717872055f73...",
      "FILE.NODE.Door.ALT 094e65787420726f6f6d",
      "FILE.NODE.Door.FLINK 040000000101020002030003...",
      "FILE.NODE.Door.SVERT 050000000000803f00000000...",
      "FILE.NODE.Door.SUV 050000000000003f01000100...",
      "FILE.NODE.Door.POS 000000000000484300000000...",
      "FILE.NODE.Sign ",
      "FILE.NODE.Sign.TYPE 064f424a454354",
      "FILE.NODE.Sign.FLINK 040000000201020002030003...",
      "FILE.NODE.Sign.SVERT 050000000000803f00000000...",
      "FILE.NODE.Sign.SUV 050000000000003f01000100...",
      "FILE.NODE.Sign.POS 000000000000484300000000...",
      "FILE.CLOSE 01000000",
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
