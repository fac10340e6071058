// The document's Copy, Cut and Paste: the current scene travels as a chunk block.
#include "viewer/clipboard_doc.h"

#include <algorithm>

#include "core/errorstatus.h"
#include "core/trace.h"
#include "platform/clipboard/clipboard.h"
#include "scene/dskmemory.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "viewer/doc.h"
#include "viewer/fly.h"
#include "viewer/view.h"

namespace {

class DesktopClipboard final : public SceneClipboard {
 public:
  bool open() override { return lv::clipboardAvailable(); }
  bool put(const uint8_t* data, size_t length) override { return lv::putSceneData(data, length); }
  bool present() override { return lv::clipboardAvailable() && lv::sceneDataPresent(); }
  bool get(std::vector<uint8_t>& bytes) override { return lv::getSceneData(bytes); }
};

// A clipboard failure as its box shows it: the step, then the cause.
std::string clipboardFailure(const char* step) {
  return std::string(step) + "\n" + ErrorStatus(RenderError::ProgrammerCheck).text;
}

// The site's wait cursor from construction until end() or the end of the scope.
class WaitCursor {
 public:
  explicit WaitCursor(DocumentSite& site) : site_(site) { site_.waitCursor(true); }
  ~WaitCursor() { end(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  // Before a box: the user answers it with the ordinary cursor.
  void end() {
    if (!on_) return;
    on_ = false;
    site_.waitCursor(false);
  }

 private:
  DocumentSite& site_;
  bool on_ = true;
};

// A chunk block freed when it goes out of scope.
struct Block {
  uint32_t handle = 0;
  ~Block() { dskFree(handle); }
};

}  // namespace

SceneClipboard& systemClipboard() {
  static DesktopClipboard clipboard;
  return clipboard;
}

SceneClipboard& DocumentSite::clipboard() { return systemClipboard(); }

int CViewDoc::OnEditCopy() {
  CDskTbl* table = CurrentScene();
  if (!table) return 0;
  traceLog("CDoc::On%s(%s)\n", "EditCopy", path_.c_str());
  WaitCursor wait(site_);
  Block block;
  if (table->Save(nullptr, &block.handle) != 1) return 0;  // a failed save shows nothing
  SceneClipboard& clipboard = site_.clipboard();
  if (!clipboard.open()) {
    wait.end();
    site_.showError(clipboardFailure("Open Clipboard failed"));
    return 0;
  }
  const bool written = clipboard.put(dskLock(block.handle), static_cast<size_t>(dskSize(block.handle)));
  clipboard.close();
  wait.end();
  if (!written) {
    site_.showError(clipboardFailure("Write Data to Clipboard failed!"));
    return 0;
  }
  return 1;
}

int CViewDoc::OnEditCut() {
  if (!CurrentScene()) return 0;
  traceLog("CDoc::On%s(%s)\n", "EditCut", path_.c_str());
  // The scene goes only once it is safely on the clipboard.
  if (!OnEditCopy()) return 0;
  if (CViewWnd* view = site_.view()) view->RemovePort(current_);
  DeleteScene(current_);
  SetPathName("empty", false);
  site_.updateAllViews();
  return 1;
}

bool CViewDoc::CanPaste() { return site_.clipboard().present(); }

int CViewDoc::OnEditPaste() {
  sceneFolder.clear();
  sceneFileName.clear();
  WaitCursor wait(site_);
  const int slot = current_ < 0 ? 0 : current_;
  site_.showLoadStatus("Pasting from Clipboard...");
  SceneClipboard& clipboard = site_.clipboard();
  int result = 0;
  if (!clipboard.open()) {
    wait.end();
    site_.showError(clipboardFailure("Open Clipboard failed"));
  } else {
    std::vector<uint8_t> bytes;
    Block block;
    if (clipboard.get(bytes) && !bytes.empty()) block.handle = dskAlloc(bytes.size());
    clipboard.close();
    // The scene is read into a table of its own: a failed paste leaves the open scene.
    auto* table = new CDskTbl();
    traceLog("Start Pasting Base...\n");
    if (block.handle != 0) std::copy(bytes.begin(), bytes.end(), dskLock(block.handle));
    if (block.handle != 0 && table->Load("", block.handle) == 1) {
      traceLog("End Pasting Base\n");
      store(slot, table, 0);
      current_ = slot;
      RefreshFrame();
      result = addScenePort(table, "Clipboard", IFlyController::kDefaultMode);
      if (result) {
        SetPathName("Untitled", false);
        site_.updateAllViews();
        site_.activateView();
      }
    } else {
      delete table;
    }
  }
  site_.removeLoadStatus();
  return result;
}
