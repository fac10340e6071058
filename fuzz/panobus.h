#pragma once
// The panorama engine's module object on a bus as a batch run has it: the host's "FILE"
// stream and importer, the module, the host's own "MAIN" client and a scene holder that
// notes ":MAIN.EXIT". The module's state is reset for every input. Everything runs in a
// work folder of the harness's own, which holds a few small photographs; paths that
// leave it are not offered to the module (the harnesses drop them), so nothing outside
// is read or written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bus.h"
#include "fuzz/fuzzfile.h"
#include "core/hostmain.h"
#include "filelib/image.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/scenebuilder.h"
#include "platform/notice.h"
#include "platform/tempdir.h"
#include "scene/batchscene.h"
#include "scene/filestream.h"
#include "scene/importer.h"

namespace lvfuzz {

// Writes a width x height photograph of 24-bit pixels (repeated from pixels) to path.
inline bool writeImage(const std::string& path, int32_t width, int32_t height, const uint8_t* pixels, size_t size) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 128);
  for (size_t i = 0; size && i < rgb.size(); ++i) rgb[i] = pixels[i % size];
  CImage image;
  image.bytesPerPixel = 3;
  image.width = width;
  image.height = height;
  image.pixels = rgb.data();
  const bool ok = image.Save(path) != 0;
  image.pixels = nullptr;
  return ok;
}

// The work folder (made once per process, with three small photographs in it), which
// becomes the current folder.
inline const std::string& workFolder() {
  static const std::string folder = [] {
    std::string f = lv::privateTempFolder() + "fuzzpano" + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    if (chdir(f.c_str()) != 0) std::perror(f.c_str());
    const uint8_t shades[] = {30, 90, 150, 210, 20, 240, 70};
    for (int i = 1; i <= 3; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "room_%02d.jpg", i);
      writeImage(name, 40, 30, shades + i, 4);
    }
    // The profile is the harness's own too, and the desktop opener a stand-in that
    // does nothing (a preview would start a browser for every input).
    setenv("LUMIVEX_PROFILE", (f + "/profile.ini").c_str(), 1);
    mkdir((f + "/bin").c_str(), 0700);
    if (std::FILE* opener = std::fopen((f + "/bin/xdg-open").c_str(), "w")) {
      std::fputs("#!/bin/sh\nexit 0\n", opener);
      std::fclose(opener);
      chmod((f + "/bin/xdg-open").c_str(), 0700);
    }
    setenv("PATH", (f + "/bin:/usr/bin:/bin").c_str(), 1);
    return f + "/";
  }();
  return folder;
}


class ExitWatch : public BatchSceneHolder {
 public:
  explicit ExitWatch(QXRManager& bus) : bus_(bus) {}
  void postExit() override { exited = true; }
  QXRManager& bus_;
  bool exited = false;
};

inline int quietNotice(const std::string&, const std::string&, uint32_t type) { return lv::defaultAnswer(type); }

class PanoBus {
 public:
  PanoBus() : scenes_(bus) {
    workFolder();
    lv::setNoticeHandler(quietNotice);
    freeSinglePanorama();
    pano() = PanoModule();
    panoSettings() = PanoSettings();
    qxrMain().close();
    qxrMain().setName.clear();
    qxrMain().outputName.clear();
    qxrMain().batchList.clear();
    qxrMain().outputNames.clear();
    qxrMain().materialMap.clear();
    qxrMain().lastGroup.clear();
    qxrMain().lastCommand.clear();
    qxrMain().editMode = kModeSelectCamera;
    qxrMain().state = kStateIdle;
    qxrMain().batchFailed = 0;
    qxrMain().imageUnderCursor = -1;
    qxrMain().linkUnderCursor = -1;
    takeOwnSceneMark();
    current() = &scenes_;
    lv::setHostServices(&scenes_);
    CImpQXR::setCurrentTableSource([]() -> CDskTbl* { return current() ? current()->current() : nullptr; });
    bus.addStream("FILE", createFileStream(), "");
    bus.addStream("ImpQXR", new CImpQXR(), "");
    bus.addStream("MAIN", &qxrMain(), "DLF");
    bus.addStream("MAIN", new HostMainClient(false), "");
  }
  ~PanoBus() {
    bus.deleteAllStreams();
    qxrMain().close();
    freeSinglePanorama();
    pano() = PanoModule();
    lv::setHostServices(nullptr);
    CImpQXR::setCurrentTableSource(nullptr);
    current() = nullptr;
    lv::setNoticeHandler(nullptr);
  }
  PanoBus(const PanoBus&) = delete;
  PanoBus& operator=(const PanoBus&) = delete;

  void deliver() {
    for (int pass = 0; pass < 40 && bus.handleMessage() != static_cast<int>(BUS_NOTHING); ++pass) {
    }
  }
  // Idle cycles until the job ended or cycles ran; true when it ended.
  bool run(int cycles) {
    for (int i = 0; i < cycles && !scenes_.exited; ++i) {
      bus.handleCycle();
      deliver();
    }
    return scenes_.exited;
  }
  bool exited() const { return scenes_.exited; }

  QXRManager bus;

 private:
  static ExitWatch*& current() {
    static ExitWatch* watch = nullptr;
    return watch;
  }
  ExitWatch scenes_;
};

}  // namespace lvfuzz
