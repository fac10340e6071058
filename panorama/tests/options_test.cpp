// The option pages' models: ranges and defaults, the "Save Panel" exchange of the shown
// size, the alternate list per format, what a store writes to the settings and the
// profile, and the sheet's remembered page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "panorama/options_advanced.h"
#include "panorama/options_general.h"
#include "panorama/options_host.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/options_sheet.h"
#include "panorama/panosettings.h"
#include "platform/profile.h"

namespace {

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string section : {"Settings", "Advanced"}) profile_.removeSection(section);
  }
  lv::Profile profile_{"Lumivex"};
};

TEST_F(Options, SavePanelShowsThePanelSizeAndKeepsTheOutputSize) {
  PanoSettings s;
  s.outputWidth = 640;
  s.outputHeight = 2000;  // beyond the range: kept as it is until stored
  GeneralPageModel page(s);
  EXPECT_EQ(page.width.value, 380);
  EXPECT_EQ(page.height.value, 210);
  EXPECT_EQ(page.width.kept, 640);
  EXPECT_FALSE(page.sizeEditable());
  int32_t checks[kGeneralChecks];
  std::copy(std::begin(page.checks), std::end(page.checks), checks);
  checks[kCheckSavePanel] = 0;
  page.checksChanged(checks);
  EXPECT_EQ(page.width.value, 640);
  EXPECT_EQ(page.height.value, 1024);  // the kept value shown clamped
  EXPECT_TRUE(page.sizeEditable());
  page.width.value = 500;
  checks[kCheckSavePanel] = 1;
  page.checksChanged(checks);
  EXPECT_EQ(page.width.kept, 500);
  EXPECT_EQ(page.width.value, 380);
  page.initialise(profile_, s);
  PanoSettings stored = s;
  page.store(stored, profile_);
  EXPECT_EQ(stored.outputWidth, 500);
  EXPECT_EQ(stored.outputHeight, 1024);
  EXPECT_EQ(stored.savePanel, 1);
}

TEST_F(Options, StoreClampsAndTruncatesTheNumbers) {
  PanoSettings s;
  s.savePanel = 0;
  GeneralPageModel page(s);
  page.initialise(profile_, s);
  struct Row {
    panoui::SpinValue* spin;
    float typed;
    int32_t PanoSettings::*setting;
    int32_t stored;
  } rows[] = {{&page.width, 5, &PanoSettings::outputWidth, 10},      {&page.height, 333.9f, &PanoSettings::outputHeight, 333},
              {&page.scale, 101, &PanoSettings::imageScale, 100},    {&page.quality, 55.5f, &PanoSettings::jpegQuality, 55},
              {&page.zoom, -3, &PanoSettings::maximumZoom, 0}};
  for (const Row& row : rows) row.spin->value = row.typed;
  PanoSettings stored;
  page.store(stored, profile_);
  for (const Row& row : rows) EXPECT_EQ(stored.*row.setting, row.stored) << row.typed;
}

TEST_F(Options, AlternateListFollowsTheFormat) {
  PanoSettings s;
  profile_.setDword("Settings", "AlterFormat3", 3);
  profile_.setDword("Settings", "AlterFormat1", 2);
  GeneralPageModel page(s);
  page.initialise(profile_, s);
  EXPECT_EQ(page.format, 0);
  EXPECT_EQ(page.alternateEntries().size(), 4u);
  EXPECT_TRUE(page.zoomVisible());
  page.chooseFormat(3);
  EXPECT_EQ(page.alternateEntries(), (std::vector<std::string>{"     <none>", "  Warning Text"}));
  EXPECT_EQ(page.alternate, 1);
  EXPECT_EQ(page.remembered[3], 1);
  EXPECT_FALSE(page.zoomVisible());
  page.chooseFormat(1);
  EXPECT_EQ(page.alternate, 2);
  page.chooseAlternate(3);
  page.setImageDefaults();
  EXPECT_EQ(page.format, 0);
  EXPECT_EQ(page.alternate, 1);
  for (int32_t r : page.remembered) EXPECT_EQ(r, 1);
  page.chooseFormat(2);
  PanoSettings stored;
  page.store(stored, profile_);
  EXPECT_EQ(stored.saveFormat, 2);
  EXPECT_EQ(stored.alterFormat, 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(profile_.getProfileInt("Settings", "AlterFormat" + std::to_string(i), -9), 1) << i;
}

TEST_F(Options, HtmlDefaultsKeepTheDefaultSizeBehindThePanel) {
  PanoSettings s;
  s.saveHTML = 0;
  s.savePanel = 0;
  s.outputWidth = 800;
  GeneralPageModel page(s);
  page.setHtmlDefaults();
  EXPECT_EQ(page.checks[kCheckSaveHTML], 1);
  EXPECT_EQ(page.width.value, 380);
  EXPECT_EQ(page.height.value, 210);
  EXPECT_EQ(page.width.kept, 400);
  EXPECT_EQ(page.height.kept, 250);
}

TEST_F(Options, NothingSelectedNeverStoresMinusOne) {
  PanoSettings s;
  s.progressMode = 4;
  s.moveMode = 3;
  AdvancedPageModel advanced(s);
  EXPECT_EQ(advanced.progress, 4);
  advanced.progress = -1;  // a text typed into the progress combo
  advanced.move = -1;
  advanced.position.value = 400;
  advanced.senseY.value = 12.7f;
  PanoSettings stored = s;
  advanced.store(stored);
  EXPECT_EQ(stored.progressMode, 4);
  EXPECT_EQ(stored.moveMode, 3);
  EXPECT_EQ(stored.initialPos[0], 360);
  EXPECT_EQ(stored.mouseSens[1], 12);
  // A negative value of an old profile selects the default entry.
  stored.progressMode = -1;
  stored.moveMode = -7;
  stored.saveFormat = -1;
  AdvancedPageModel reopened(stored);
  EXPECT_EQ(reopened.progress, 2);
  EXPECT_EQ(reopened.move, 0);
  GeneralPageModel general(stored);
  general.initialise(profile_, stored);
  EXPECT_EQ(general.format, 0);
  EXPECT_EQ(AdvancedPageModel::progressEntries().back(), "  Style5");
  EXPECT_EQ(kHistoryCombos[2].prefix, std::string("LoadingText "));
}

// Whether the next preview composes the panorama again: the General page's activation and
// leaving, and Preview while it is the active page, ask for it; a Preview from the
// Advanced page reuses what the last one composed.
TEST_F(Options, OnlyTheGeneralPageMakesThePreviewComposeAgain) {
  std::unique_ptr<OptionsSheetHost> host = makeOptionsSheetHost(qxrMain());
  pano().rerender = 0;
  host->preview(kAdvancedPage);  // no images: nothing is written, the flag is what counts
  EXPECT_EQ(pano().rerender, 0);
  host->preview(kGeneralPage);
  EXPECT_EQ(pano().rerender, 1);
  pano().rerender = 0;
  host->generalPageToggled();
  EXPECT_EQ(pano().rerender, 1);
}

TEST_F(Options, TheSheetOpensOnTheRememberedPage) {
  EXPECT_EQ(startPage(profile_), kGeneralPage);
  rememberActivePage(profile_, kAdvancedPage);
  EXPECT_EQ(profile_.getProfileInt("Settings", "ActivePage", -1), 1);
  EXPECT_EQ(startPage(profile_), kAdvancedPage);
  profile_.setDword("Settings", "ActivePage", 7);
  EXPECT_EQ(startPage(profile_), kGeneralPage);
}

}  // namespace
