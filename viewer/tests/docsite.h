#pragma once
// A document's surroundings for tests: a bus with a recording stream, an optional view,
// the boxes shown, the recent-file list and a clipboard of the test's own.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "viewer/clipboard_doc.h"
#include "viewer/doc.h"
#include "viewer/recentfiles.h"
#include "viewfixture.h"

class FakeClipboard final : public SceneClipboard {
 public:
  bool open() override { return opens; }
  bool put(const uint8_t* data, size_t length) override {
    if (events) events->push_back("put");
    if (!accepts) return false;
    bytes.assign(data, data + length);
    hasScene = true;
    return true;
  }
  bool present() override { return hasScene; }
  bool get(std::vector<uint8_t>& out) override {
    if (events) events->push_back("get");
    if (!hasScene) return false;
    out = bytes;
    return true;
  }

  bool opens = true;
  bool accepts = true;
  bool hasScene = false;
  std::vector<uint8_t> bytes;
  std::vector<std::string>* events = nullptr;  // "put" and "get" among the site's events
};

class TestSite final : public DocumentSite {
 public:
  TestSite() : recent(profile) { fakeClipboard.events = &events; }
  SceneClipboard& clipboard() override { return fakeClipboard; }
  RecentFileList* recentFiles() override { return &recent; }
  void titleChanged(const std::string& title) override { titles.push_back(title); }
  QXRManager* bus() const override { return bus_; }
  CViewWnd* view() const override { return view_; }
  void showError(const std::string& text) override {
    errors.push_back(text);
    events.push_back("box");
  }
  void waitCursor(bool on) override { events.push_back(on ? "wait" : "ready"); }
  void postCommand(int id) override { commands.push_back(id); }
  void showLoadStatus(const std::string& text) override { popups.push_back(text); }

  QXRManager* bus_ = nullptr;
  CViewWnd* view_ = nullptr;
  lv::Profile profile{"Lumivex"};  // the test's own file (LUMIVEX_PROFILE)
  RecentFileList recent;
  FakeClipboard fakeClipboard;
  std::vector<std::string> errors, titles, popups;
  // The wait cursor ("wait", "ready"), the clipboard's "put" and "get" and the boxes, in order.
  std::vector<std::string> events;
  std::vector<int> commands;
};

// A folder of the test's own, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() / ("lvdoc_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path path_;
};
