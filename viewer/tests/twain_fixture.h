#pragma once
// What the acquisition tests share: a private temporary folder (TMPDIR), a window
// handle for the parent, a real bus with a recording "MAIN" stream, and the checks
// of written files by PIL.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bus.h"
#include "core/recordingstream.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "platform/tests/testutil.h"
#include "viewer/twain.h"

class TwainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMPDIR", temp.path().c_str(), 1);
    window = lvHandleCreate(&windowObject, LV_HANDLE_WINDOW);
    recorder = new RecordingStream();
    ASSERT_EQ(bus.addStream("MAIN", recorder, ""), 0);
    notices().clear();
    lv::setNoticeHandler(&recordNotice);
  }
  void TearDown() override {
    lv::setNoticeHandler(nullptr);
    lvHandleRelease(window, LV_HANDLE_WINDOW);
    unsetenv("TMPDIR");
  }

  // The image-set names announced with ":MAIN.FILE.LOAD" once the bus has delivered.
  std::vector<std::string> announcements() {
    while (bus.handleMessage() == 0) {
    }
    std::vector<std::string> names;
    for (const RecordedDelivery& d : recorder->deliveries) {
      if (d.path != "MAIN.FILE.LOAD") continue;
      EXPECT_FALSE(d.payload.empty());
      if (d.payload.empty()) continue;
      names.emplace_back(reinterpret_cast<const char*>(d.payload.data() + 1), d.payload[0]);
    }
    return names;
  }

  // Names of the files in the acquisition folder, sorted.
  static std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> numberedFiles(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "$$$Twain%02d.bmp", i);
      names.push_back(name);
    }
    return names;
  }

  // Runs the PIL check script; "" when it agrees, else what it said.
  static std::string pilCheck(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"/usr/bin/python3", LV_TWAIN_CHECK};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    lvtest::RunResult result = lvtest::runProgram(argv);
    return result.status == 0 ? "" : result.out + " (status " + std::to_string(result.status) + ")";
  }

  static std::vector<std::string>& notices() {
    static std::vector<std::string> texts;
    return texts;
  }
  static int recordNotice(const std::string& text, const std::string&, uint32_t type) {
    notices().push_back(text);
    return lv::defaultAnswer(type);
  }

  lvtest::TempFolder temp;
  int windowObject = 0;
  uint32_t window = 0;
  QXRManager bus;
  RecordingStream* recorder = nullptr;  // owned by the bus
};
