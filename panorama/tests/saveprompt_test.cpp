// What a save under a prompted name writes: the extension that decides the format, the
// outputs of each format with the page and the alternate JPEG, the question about those
// that exist and the report of those written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/tests/scratch.h"
#include "panorama/panosettings.h"
#include "panorama/save.h"
#include "panorama/saveprompt.h"

namespace {

TEST(SavePrompt, TheTypedFormatDecides) {
  struct Row {
    const char* typed;
    const char* type;
    const char* extension;
  } rows[] = {{"/p/room.mov", ".qxr", ".mov"}, {"/p/room.QXR", ".mov", ".QXR"}, {"/p/room.jpg", ".qxr", ".jpg"},
              {"/p/room", ".mov", ".mov"},     {"/p/room.tif", ".qxr", ".qxr"}, {"/p.d/room", ".jpg", ".jpg"}};
  for (const Row& row : rows) EXPECT_EQ(panoramaExtension(row.typed, row.type), row.extension) << row.typed;
  EXPECT_EQ(formatOfExtension(".mov", kSaveQxr), kSaveMovie);
  EXPECT_EQ(formatOfExtension(".QXR", kSaveMovie), kSaveQxr);
  EXPECT_EQ(formatOfExtension(".jpg", kSaveQxr), kSavePlainJpeg);
  EXPECT_EQ(formatOfExtension(".jpg", kSaveScriptJpeg), kSaveScriptJpeg);
  EXPECT_EQ(formatOfExtension(".tif", kSaveMovie), kSaveMovie);
}

TEST(SavePrompt, TheOutputsOfEachFormat) {
  struct Row {
    const char* name;
    int32_t format, alter, html;
    std::vector<std::string> outputs;
  } rows[] = {
      {"/p/room.mov", kSaveQxr, 1, 1, {"/p/room.mov", "/p/room.html"}},
      {"/p/room.qxr", kSaveMovie, 1, 0, {"/p/room.qxr"}},
      {"/p/room.qxr", kSaveQxr, 2, 1, {"/p/room.qxr", "/p/room.jpg", "/p/room.html"}},
      {"/p/room.jpg", kSaveQxr, 3, 1, {"/p/room.jpg", "/p/room.html"}},
      {"/p/room", kSaveScriptJpeg, 1, 0, {"/p/room.jpg"}},
  };
  for (const Row& row : rows) {
    PanoSettings settings;
    settings.saveFormat = row.format;
    settings.alterFormat = row.alter;
    settings.saveHTML = row.html;
    EXPECT_EQ(panoramaOutputs(row.name, settings), row.outputs) << row.name;
  }
}

TEST(SavePrompt, OnlyExistingOutputsAreAskedAbout) {
  const std::string dir = scratchFolder("saveprompt").string() + "/";
  std::filesystem::create_directories(dir + "room.qxr");
  std::ofstream(dir + "room.html") << "<html></html>";
  const std::vector<std::string> existing =
      existingPaths({dir + "room.qxr", dir + "room.mov", dir + "room.html", dir + "room.jpg"});
  EXPECT_EQ(existing, (std::vector<std::string>{dir + "room.qxr", dir + "room.html"}));
  EXPECT_EQ(replaceQuestion(existing), dir + "room.qxr already exists.\n" + dir +
                                           "room.html already exists.\nDo you want to replace them?");
  EXPECT_EQ(replaceQuestion({dir + "room.html"}), dir + "room.html already exists.\nDo you want to replace it?");
  EXPECT_EQ(replaceQuestion({}), "");
  EXPECT_EQ(savedReport({dir + "room.qxr", dir + "room.html"}), "Saved room.qxr, room.html");
}

}  // namespace
