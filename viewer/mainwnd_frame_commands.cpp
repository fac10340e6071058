// The main frame's own commands: the bars and the menu (4000-4004), the window sizes
// (31001-31004), the play commands (200-206) with the camera selector and the frame
// slider, the edit commands of the document and the recent files.
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/slider.h>

#include "bus.h"
#include "core/trace.h"
#include "core/config.h"
#include "irender.h"
#include "scene/dsktbl.h"
#include "viewer/doc.h"
#include "viewer/mainwnd.h"
#include "viewer/lang_frame.h"
#include "viewer/mainwnd_bars.h"
#include "viewer/mainwnd_menu.h"
#include "viewer/mainwnd_menu_table.h"
#include "viewer/mainwnd_placement.h"
#include "viewer/mainwnd_play.h"
#include "viewer/recentfiles.h"
#include "viewer/scene.h"
#include "viewer/view_window.h"

namespace {

constexpr int kCommandCopy = 57634, kCommandCut = 57635, kCommandPaste = 57637, kCommandSaveAs = 57604;
// Ctrl+T in the accelerator table gives this id; runFrameCommand reports it as handled and does
// nothing.
constexpr int kCommandNothing = 6000;

// A missing or invalid engine counts as windowed, so callers go on updating the bars in that case.
bool engineFullScreen(CViewWnd& view) {
  IRender* engine = view.engine();
  return engine && engine->IsValid() && engine->IsFullscreen();
}

}  // namespace

// Null both when no document callback is set and when the callback has no document to give, so
// callers test the result.
CViewDoc* CMainWnd::document() const { return actions_.document ? actions_.document() : nullptr; }

// Tries each group of ids in turn. True means that the id belongs to the frame, not that something
// happened: an edit command without a document still returns true.
bool CMainWnd::runFrameCommand(int id) {
  if (runBarCommand(id)) return true;
  // The comma drops the result of runPlayCommandOnScene: a play command without a scene is still
  // the frame's own.
  if (id >= kPlayStop && id <= kPlayRewind) return runPlayCommandOnScene(id), true;
  // The size found here only tells whether id is a preset; runSizePreset looks it up again.
  int w = 0, h = 0;
  if (presetSize(id, w, h)) return runSizePreset(id), true;
  if (id == kCommandCopy || id == kCommandCut || id == kCommandPaste || id == kCommandSaveAs)
    return runEditCommand(id), true;
  // The offset from the first id is the index in the list: 57616 opens entry 0, 57618 entry 2 and
  // 57624 the last one, entry 8.
  if (id >= kRecentFileCommand && id < kRecentFileCommand + kRecentFileCount) {
    if (CViewDoc* doc = document()) doc->OpenRecentFile(id - kRecentFileCommand);
    return true;
  }
  return id == kCommandNothing;
}

bool CMainWnd::runBarCommand(int id) {
  switch (id) {
    case kStatusBarId:
    case kMainBarId:
    case kPlayBarId:
      bars_->show(id, !bars_->shown(id));
      break;
    case kFrameBarId:
      bars_->show(id, !bars_->shown(id));
      // The setting is read back from the bar after the switch, so it holds the new state. The
      // frame bar and the menu bar are written to the configuration here, the other bars are not.
      configSettings().frameBar = bars_->shown(id) ? 1 : 0;
      break;
    case kMenuBarCommand:
      attachMenu(!menuAttached_);
      configSettings().menuBar = menuAttached_ ? 1 : 0;
      break;
    default: return false;
  }
  updateMenuChecks();
  return true;
}

void CMainWnd::attachMenu(bool on) {
  // Without this test a second call with the same state would add or remove the accelerator groups
  // twice.
  if (on == menuAttached_) return;
  if (on) {
    SetMenuBar(menu_);
    // Has to follow SetMenuBar, since attaching is what gives the window the menu's accelerator
    // groups.
    dropMenuAccelerators(*this, *menu_);
    prepareLanguageMenu(this);
  } else {
    restoreMenuAccelerators(*this, *menu_);
    SetMenuBar(nullptr);
  }
  menuAttached_ = on;
  updateMenuChecks();
}

void CMainWnd::updateMenuChecks() {
  // menu_ outlives its detachment from the frame, so the checks are kept right while the menu is
  // hidden and are correct when it returns.
  menu_->Check(kMenuBarCommand, menuAttached_);
  menu_->Check(kMainBarId, bars_->shown(kMainBarId));
  menu_->Check(kStatusBarId, bars_->shown(kStatusBarId));
}

bool CMainWnd::runPlayCommandOnScene(int id) {
  CDskTbl* table = scene_ ? scene_() : nullptr;
  if (!table) return false;
  CViewWnd& view = view_->view();
  // The callback draws a frame at once, for commands that need the picture while they are still
  // running; the Redraw after the command covers its final state.
  const bool ran = runPlayCommand(id, *table, playState, [&] {
    view.Redraw();
    view.DrawFrame();
  });
  if (!ran) return false;
  view.Redraw();
  UpdateFrameSlider();
  // The bars are covered in full screen, so their buttons are left alone there.
  if (!engineFullScreen(view)) bars_->showPlayState(playState);
  return true;
}

void CMainWnd::UpdateFrameSlider() {
  CDskTbl* table = scene_ ? scene_() : nullptr;
  FrameRange* range = table ? table->SlotRecords<FrameRange>(kSlotFrameRange) : nullptr;
  if (!range) return;
  wxSlider* slider = bars_->frameSlider();
  // The range is set only when it differs, so frequent calls do not disturb the control. It is
  // kept current in full screen too, while the position below is not.
  if (slider->GetMin() != 0 || slider->GetMax() != range->frameCount()) slider->SetRange(0, range->frameCount());
  if (engineFullScreen(view_->view())) return;
  const int position = frameSliderPosition(range->current(), range->last());
  if (slider->GetValue() != position) {
    slider->SetValue(position);
    slider->Refresh(false);
  }
}

// The slider moved by the user: its position becomes the current frame.
void CMainWnd::onSliderScroll(wxCommandEvent& event) {
  CDskTbl* table = scene_ ? scene_() : nullptr;
  FrameRange* range = table ? table->SlotRecords<FrameRange>(kSlotFrameRange) : nullptr;
  // The slider chooses a frame only in play state 0; in another state its movement is ignored.
  if (playState != 0 || !range) return;
  range->SetCurrent(static_cast<float>(event.GetInt()));
  view_->view().Redraw();
}

void CMainWnd::FillCameraSelector() {
  CDskTbl* table = scene_ ? scene_() : nullptr;
  // Without a scene the old list stays; a scene without cameras empties it.
  if (!table) return;
  wxChoice* selector = bars_->cameraSelector();
  selector->Clear();
  const camera* cameras = table->SlotRecords<camera>(kSlotCameras);
  const uint32_t count = cameras ? table->SlotCount(kSlotCameras) : 0;
  for (uint32_t i = 0; i < count; ++i) selector->Append(wxString::FromUTF8(cameras[i].name().c_str()));
  const uint16_t current = table->viewState().currentCamera();
  // 0xFFFF or an index past the end shows the first entry: with 3 cameras a current camera of 5
  // selects entry 0. Only the selector changes, the view state keeps its value.
  if (count > 0) selector->SetSelection(current == 0xFFFF || current >= count ? 0 : current);
}

// The camera chosen in the selector becomes the view's current camera.
void CMainWnd::onCameraChosen(wxCommandEvent& event) {
  CDskTbl* table = scene_ ? scene_() : nullptr;
  if (!table) return;
  ViewState state = table->viewState();
  const int chosen = event.GetSelection();
  // No selection is -1, which the cast alone would turn into 0xFFFF, a value FillCameraSelector
  // does not take as an index; camera 0 is used instead.
  state.SetCurrentCamera(static_cast<uint16_t>(chosen < 0 ? 0 : chosen));
  table->SetViewState(state);
  view_->view().Redraw();
}

void CMainWnd::runSizePreset(int id) {
  int w = 0, h = 0;
  // The result is not tested because runFrameCommand has already accepted the id; another id would
  // leave a size of 0 x 0.
  presetSize(id, w, h);
  const wxRect now = GetRect();
  const wxSize screen = wxGetDisplaySize();
  const WindowRect window{now.x, now.y, now.x + now.width, now.y + now.height};
  const WindowRect placed = presetRect(window, w, h, screen.x, screen.y);
  // (-1, -1) is a place as any other here, not "keep the old one".
  SetSize(placed.left, placed.top, placed.width(), placed.height(), wxSIZE_ALLOW_MINUS_ONE);
  Refresh();
}

void CMainWnd::runEditCommand(int id) {
  CViewDoc* doc = document();
  if (!doc) return;
  switch (id) {
    case kCommandCopy: doc->OnEditCopy(); break;
    case kCommandCut: doc->OnEditCut(); break;
    case kCommandPaste:
      // Paste is enabled only while the clipboard offers a scene.
      if (doc->CanPaste()) doc->OnEditPaste();
      break;
    case kCommandSaveAs: saveAs(); break;
    default: break;
  }
}

void CMainWnd::saveAs() {
  CViewDoc* doc = document();
  if (!doc || !doc->CurrentScene()) return;
  wxFileDialog dialog(this, "Save As", "", "", "QXR Scene Files (*.qxr)|*.qxr|All Files (*.*)|*", wxFD_SAVE);
  // GDI mode is on just while the dialog is open. It is switched off before the answer is looked
  // at, so that cancelling restores it as well.
  view_->view().SetGdiMode(1);
  const int answer = dialog.ShowModal();
  view_->view().SetGdiMode(0);
  if (answer != wxID_OK) return;
  const std::string name = saveAsFileName(dialog.GetPath().utf8_string(), dialog.GetFilterIndex());
  // The document takes the new path only after the save succeeded; a failed save leaves the old
  // one.
  if (doc->SaveDocument(name)) doc->SetPathName(withDefaultExtension(name), true);
}

void CMainWnd::ShowRecentFiles(const std::vector<std::string>& paths) {
  fillRecentFiles(*menu_, paths);
}

void CMainWnd::SetStatusText(int pane, const std::string& text) {
  IRender* engine = view_->view().engine();
  // Text that arrives without a valid engine or in full screen is dropped, not kept for later.
  if (!bars_ || !engine || !engine->IsValid() || engine->IsFullscreen()) return;
  bars_->setStatusText(pane, text);
}

uint32_t CMainWnd::toolbarHandle() const { return bars_ ? bars_->handle() : 0; }

void CMainWnd::showFrameSize() {
  // Size events can come while there are no bars. The size goes to the bar directly, as
  // SetStatusText would drop it without a valid engine.
  if (!bars_) return;
  const wxSize size = GetSize();
  bars_->setStatusText(0, " " + std::to_string(size.x) + " x " + std::to_string(size.y));
}

void CMainWnd::onSize(wxSizeEvent& event) {
  // Each size event is another chance for a placement still waiting for the frame's border. It
  // runs before the size is shown because it may resize the frame.
  placeAgainWithBorder();
  showFrameSize();
  event.Skip();
}

// A menu over the full-screen view needs the desktop's drawing while it is open.
void CMainWnd::onMenuLoop(wxMenuEvent& event) {
  event.Skip();
  CViewWnd& view = view_->view();
  if (!engineFullScreen(view)) return;
  // An event other than the opening one switches the mode back to 0. A failure is only logged, and
  // the menu goes on.
  const ErrorStatus status = view.SetGdiMode(event.GetEventType() == wxEVT_MENU_OPEN ? 1 : 0);
  if (status.code != 0) traceLog("CMainWnd: GDI mode for the menu failed\n%s", status.text.c_str());
}
