// Loading, stitching and saving in sequence, batch mode included.
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/outputs.h"
#include "panorama/qxrmain.h"
#include "panorama/save.h"
#include "platform/handles.h"
#include "scene/dsktbl.h"

void CQXRmain::onFileLoad(const std::string& path) {
  closeOptionsSheet(*this);
  freeSinglePanorama();
  setName = path;
  if (path.empty()) {
    OnFileNew(*this);
    return;
  }
  int result = isImageSetName(path) ? loadImageSet(*this) : static_cast<int>(BUS_MALFORMED);
  if (result != 0 && pano().batch) batchLoadFailed(path, result);
}

// A group of a wildcard set that cannot be loaded fails alone: the groups after it are
// still processed, and the job's status reports the failure at the end.
void CQXRmain::batchLoadFailed(const std::string& path, int result) {
  showStatus("Can't load images %s", path.c_str());
  showMessage(0, "ERROR", "Can't load images %s", path.c_str());
  batchFailed = 1;
  if (!batchList.empty() && !pano().nextBatchFile.empty()) {
    sendPath(":MAIN.FILE.LOAD");
    sendString(pano().nextBatchFile.c_str());
    return;
  }
  writeExit(result == static_cast<int>(BUS_NOTHING) ? 0 : 3000);
}

void CQXRmain::onFinish(const std::string& what) {
  if (what == "loading") {
    if (!pano().batch && !panoSettings().autoStitch) return;
    // One image (a spherical panorama among them) goes on to saving at once; a set of
    // several is stitched; a wide ready-made panorama, which the scene shows as strips,
    // is no set for a batch job.
    if (imageCount() == 1) {
      onFinish("stitching");
    } else if (imageCount() > 1 && !pano().singlePanorama) {
      bus->writePath(":MAIN.BUTTON");
      bus->writeInt(kCmdStitching);
    } else if (pano().batch) {
      showStatus("Can't load images...");
      batchFailed = 1;
      endBatchJob();
    }
  } else if (what == "stitching") {
    if (pano().batch) {
      setName = outputName;
      if (OnFileSave(*this, outputName.empty() ? 1 : 0) == 0) {
        // The file actually written: "-o out.png" writes the panorama folder out.qxr.
        showStatus("File %s\n is stitched successfully!", savedOutputPath(currentOutputPath()).c_str());
      } else {
        showMessage(0, "ERROR", "Can't save %s", setName.c_str());
        batchFailed = 1;
      }
      if (!batchList.empty()) {
        sendPath(":MAIN.FILE.LOAD");
        sendString(pano().nextBatchFile.c_str());
      } else {
        endBatchJob();
      }
    } else {
      // In the window the user is told the result: the finishing switch to Select Camera
      // just before would otherwise leave " Select Camera" as the last word. Nothing is
      // saved here (that is Ctrl+S), so the line names the set, on one status bar line.
      if (imageCount() > 1) showStatus("File %s is stitched successfully!", setName.c_str());
      if (panoSettings().autoPreview) {
        bus->writePath(":MAIN.BUTTON");
        bus->writeInt(kCmdPreview);
      }
    }
  }
}

// ":MAIN.EXIT" leaves the last status text readable for 3 seconds when there is a window;
// the second value tells the host whether any part of the job failed.
void CQXRmain::endBatchJob() { writeExit(3000); }

// A job must end even when the ring was full as the exit was written (a scene that took
// it all): the exit is then written again in the next idle cycles until it is taken.
void CQXRmain::writeExit(int32_t wait) {
  const bool taken = bus->writePath(":MAIN.EXIT") == 0 && bus->writeInt(wait) == 0 && bus->writeInt(batchFailed) == 0;
  pendingExitWait = taken ? -1 : wait;
}

void CQXRmain::retryPendingExit() {
  if (pendingExitWait >= 0) writeExit(pendingExitWait);
}

void CQXRmain::onFileClose(const std::string& path) {
  joinPendingLinks(*this);
  if (state == kStatePreviewWritten) {
    openPreview(*this);
    state = kStateEditing;
  } else if (path == setName) {
    bus->writePath(":FILE.REGISTER");
    sendString(path.c_str());
  }
}

void CQXRmain::onAttach(uint32_t handle) {
  CDskTbl* table = lv::resolveHandle<CDskTbl>(handle, LV_HANDLE_SCENE_TABLE);
  if (!table) return;
  // An image set whose scene came back without an image's pixels fails like a set whose
  // files cannot be read.
  const std::string loaded = setName;
  if (rebuildFromScene(*this, handle) == static_cast<int>(BUS_MALFORMED) && pano().batch) {
    batchLoadFailed(loaded, static_cast<int>(BUS_MALFORMED));
    return;
  }
  // A scene without nodes (a damaged file the host could not show, and has said so) has
  // nothing to select: the switch to Select Camera would only add a box that offers the
  // image dialog for the same failure.
  if (!sceneHasNodes()) {
    editMode = kModeSelectCamera;
    return;
  }
  sendPathf(":DATA.NODE.%s.CLIPNEAR", kCameraNodeName);
  bus->writeFloat(40.0f);
  sendPathf(":DATA.NODE.%s.CLIPFAR", kCameraNodeName);
  bus->writeFloat(20000.0f);
  bus->writePath(":MAIN.BUTTON");
  bus->writeInt(kModeSelectCamera);
}
