// Inputs that fuzzing found: each once ended the program or led outside its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "panorama/imagedlg_list.h"
#include "platform/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A panorama folder whose "main.xql" is a folder: reading it fails inside the stream,
// which throws; the dialog lists nothing instead of ending the program.
TEST(FoundInputs, APanoramaFolderWhoseSceneIsAFolderListsNothing) {
  const fs::path dir = fs::path(lv::privateTempFolder()) / "found_inputs";
  fs::remove_all(dir);
  fs::create_directories(dir / "room.qxr" / "main.xql");
  ImageDialogList list;
  list.reset(dir.string() + "/");
  int added = -1;
  EXPECT_NO_THROW(added = list.addImageFile("room.qxr"));
  EXPECT_EQ(added, 0);
  EXPECT_EQ(list.count(), 0);
  fs::remove_all(dir);
}

// A panorama name longer than a file name may be: asking whether it is a folder failed
// with "File name too long", which ended the program; it is simply no panorama.
TEST(FoundInputs, APanoramaNameTooLongForTheSystemListsNothing) {
  const fs::path dir = fs::path(lv::privateTempFolder()) / "found_inputs_long";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ImageDialogList list;
  list.reset(dir.string() + "/");
  for (const std::string& name : {std::string(300, 'u') + ".qxr", std::string(300, 'u') + ".qxp"}) {
    int added = -1;
    EXPECT_NO_THROW(added = list.addImageFile(name)) << name.substr(296);
    EXPECT_EQ(added, 0);
  }
  EXPECT_EQ(list.count(), 0);
  fs::remove_all(dir);
}

}  // namespace
