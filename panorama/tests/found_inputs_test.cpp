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

}  // namespace
