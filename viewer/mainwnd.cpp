#include "viewer/mainwnd.h"
#include "viewer/print_view.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>

#include "bus.h"
#include "core/config.h"
#include "core/trace.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/sane/sourceui.h"
#include "viewer/app_events.h"
#include "viewer/mainwnd_bars.h"
#include "viewer/mainwnd_commands.h"
#include "viewer/mainwnd_menu.h"
#include "viewer/mainwnd_placement.h"
#include "viewer/sceneopt_sheet.h"
#include "viewer/tree_window.h"
#include "viewer/twain.h"
#include "viewer/twain_dlg.h"
#include "viewer/view_window.h"

namespace {
CMainWnd* g_frame = nullptr;
}  // namespace

CMainWnd::CMainWnd(MainFrameActions actions, QXRManager* (*bus)(), CDskTbl* (*scene)())
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(lv::programName().c_str())),
      actions_(std::move(actions)),
      scene_(scene) {
  traceLog("CMainWnd::Constructor\n");
  g_frame = this;
  view_ = new ViewWindow(this, bus, scene);
  acceptFrameworkIds();
  menu_ = buildMainMenuBar();
  bars_ = std::make_unique<FrameBars>(*this, *view_);
  const bool savedLayout = bars_->restoreLayout(lv::appProfile());
  attachMenu(savedLayout || configSettings().menuBar != 0);
  // The configured tree pane: the scene tree left of the view (start-up registers it as
  // the stream "TREE", which owns it from then on).
  if (configSettings().splitScreen) {
    auto* tree = new CTreeWindow(this);
    const int width = lv::appProfile().getProfileInt("TreeView", "Width", configSettings().splitWidth);
    // Neither a saved nor a configured width: the pane takes the width its labels need.
    bars_->addTreePane(*tree->window(), width, width <= 0);
  }
  applyTrackingLimits(false);
  // The view has its size before the engine is created on it, hidden as the frame is.
  restorePlacement();
  handle_ = lvHandleCreate(static_cast<lv::HostWindow*>(this), LV_HANDLE_WINDOW);
  Bind(wxEVT_MENU, &CMainWnd::onMenu, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMainWnd::onClose, this);
  Bind(wxEVT_ACTIVATE, &CMainWnd::onActivate, this);
  Bind(wxEVT_MOVE, &CMainWnd::onMove, this);
  Bind(wxEVT_DROP_FILES, &CMainWnd::onDropFiles, this);
  Bind(wxEVT_CHOICE, &CMainWnd::onCameraChosen, this, kCameraSelectorId);
  Bind(wxEVT_SLIDER, &CMainWnd::onSliderScroll, this, kFrameSliderId);
  Bind(wxEVT_SIZE, &CMainWnd::onSize, this);
  Bind(wxEVT_MENU_OPEN, &CMainWnd::onMenuLoop, this);
  Bind(wxEVT_MENU_CLOSE, &CMainWnd::onMenuLoop, this);
  // Tab is one of the view's keys (it reaches the view as a window message): the toolkit
  // must not also move the keyboard focus away to the bars with it.
  view_->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB) event.Skip();
  });
  Bind(wxEVT_UPDATE_UI, &CMainWnd::onUpdateTwain, this, 43100, 43101);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CMainWnd::~CMainWnd() {
  bars_.reset();
  if (!menuAttached_) delete menu_;
  twain_.reset();
  if (twainDialogs_) lv::sane::setSourceUserInterface(nullptr);
  twainDialogs_.reset();
  lvHandleRelease(handle_, LV_HANDLE_WINDOW);
  if (g_frame == this) g_frame = nullptr;
  traceLog("CMainWnd::Destructor\n");
}

CMainWnd* CMainWnd::current() { return g_frame; }

bool CMainWnd::ShowFullScreen(bool show, long style) {
  // The bars go first, so the toolkit lays the view out over the whole screen at once.
  if (show && !IsFullScreen()) borderBeforeFullScreen_ = GetSize() - GetClientSize();
  if (show && bars_) bars_->coverForFullScreen(true);
  if (show) applyTrackingLimits(true);
  const bool changed = wxFrame::ShowFullScreen(show, style);
  if (!show) applyTrackingLimits(false);
  if (!show && bars_) bars_->coverForFullScreen(false);
  return changed;
}

void CMainWnd::applyTrackingLimits(bool fullScreen) {
  // The largest screen: full screen may place the frame on another device's screen.
  int screenWidth = 0, screenHeight = 0;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect screen = wxDisplay(i).GetGeometry();
    screenWidth = std::max(screenWidth, screen.width), screenHeight = std::max(screenHeight, screen.height);
  }
  const TrackingLimits limits = trackingLimits(fullScreen, screenWidth, screenHeight);
  SetSizeHints(wxSize(limits.minWidth, limits.minHeight), wxSize(limits.maxWidth, limits.maxHeight));
}

void CMainWnd::PostCommand(int id) {
  auto* event = new wxCommandEvent(wxEVT_MENU, id);
  event->SetEventObject(this);
  QueueEvent(event);
}

void CMainWnd::onMenu(wxCommandEvent& event) { OnCommand(event.GetId()); }

void CMainWnd::writeInt(const char* path, int value) {
  QXRManager* bus = actions_.bus ? actions_.bus() : nullptr;
  if (!bus) return;
  bus->writePath(path);
  bus->writeInt(value);
}

void CMainWnd::OnCommand(int id) {
  if (runFrameCommand(id)) return;
  switch (routeOf(id)) {
    case CommandRoute::Modules: writeInt(":MAIN.BUTTON", id); break;
    case CommandRoute::Exit: Close(); break;
    case CommandRoute::FileOpen: fileOpen(); break;
    case CommandRoute::Help:
      if (actions_.openHelp) actions_.openHelp();
      break;
    case CommandRoute::Undo:
      writeInt(":TRACK.UNDO.UNDO", 0);
      view_->view().Redraw();
      break;
    case CommandRoute::Redo:
      writeInt(":TRACK.UNDO.REDO", 0);
      view_->view().Redraw();
      break;
    case CommandRoute::InfoToggle:
      view_->view().setInfoFlag(view_->view().infoFlag() ? 0 : 1);
      view_->view().Redraw();
      break;
    case CommandRoute::TwainSelect: selectSource(); break;
    case CommandRoute::TwainAcquire: Twain()->StartAcquire(1); break;
    case CommandRoute::Engine:
      if (actions_.engineCommand) actions_.engineCommand(id);
      break;
    case CommandRoute::Print: RunPrintCommand(this, actions_.bus ? actions_.bus() : nullptr, id); break;
    case CommandRoute::SceneOptions:
      // The sheet is modal: the view draws through the toolkit meanwhile.
      view_->view().SetGdiMode(1);
      if (RunSceneOptions(this, scene_ ? scene_() : nullptr, actions_.bus ? actions_.bus() : nullptr))
        FillCameraSelector();
      view_->view().SetGdiMode(0);
      break;
    case CommandRoute::NetworkControl:
      if (QXRManager* bus = actions_.bus ? actions_.bus() : nullptr) sendNetworkControl(*bus);
      break;
    case CommandRoute::About:  // the About box comes with its own dialog
    case CommandRoute::None: break;
  }
}

void CMainWnd::fileOpen() {
  wxFileDialog dialog(this, "Open", "", "", "3D Scene Files (*.qxr)|*.qxr|All Files (*.*)|*",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  view_->view().SetGdiMode(1);
  int answer = dialog.ShowModal();
  view_->view().SetGdiMode(0);
  if (answer == wxID_OK && actions_.openDocument) actions_.openDocument(dialog.GetPath().utf8_string());
}

CTwain* CMainWnd::Twain() {
  if (!twain_) {
    // The source's notices go into the application's queue, as posted window messages.
    twainDialogs_ = std::make_unique<TwainDialogs>(
        [](const lv::MSG& message) { postThreadMessage(message.message, message.wParam, message.lParam); });
    lv::sane::setSourceUserInterface(twainDialogs_.get());
    twain_ = std::make_unique<CTwain>(actions_.bus ? actions_.bus() : nullptr);
    twain_->LoadManager(handle_);
  }
  return twain_.get();
}

void CMainWnd::PreTranslateMessage(const lv::MSG& message) {
  // Before the object exists no source can be enabled: nothing to hand over.
  if (twain_) twain_->FilterEvent(&message);
}

void CMainWnd::selectSource() {
  // The device list is modal: the view draws through the toolkit meanwhile.
  view_->view().SetGdiMode(1);
  bool chosen = Twain()->ChooseSource() != 0;
  view_->view().SetGdiMode(0);
  if (chosen) Twain()->StartAcquire(1);
}

bool CMainWnd::OnUpdateFileSelectsource() {
  traceLog("OnUpdateFileSelectsource\n");
  return Twain()->isLoaded();
}

bool CMainWnd::OnUpdateFileAcquire() {
  traceLog("OnUpdateFileAcquire\n");
  return Twain()->sourceChosen();
}

void CMainWnd::onUpdateTwain(wxUpdateUIEvent& event) {
  event.Enable(event.GetId() == 43100 ? OnUpdateFileSelectsource() : OnUpdateFileAcquire());
}

void CMainWnd::SendScreenSize() {
  wxSize size = view_->GetClientSize();
  writeInt("MAIN.SCREEN.SIZE", size.x);
  if (QXRManager* bus = actions_.bus ? actions_.bus() : nullptr) bus->writeInt(size.y);
  showFrameSize();
}

// A file dropped on the frame is opened as the document (the first of several).
void CMainWnd::onDropFiles(wxDropFilesEvent& event) {
  if (event.GetNumberOfFiles() > 0 && actions_.openDocument)
    actions_.openDocument(event.GetFiles()[0].utf8_string());
}

void CMainWnd::onClose(wxCloseEvent&) {
  Hide();
  if (actions_.closed) actions_.closed();
}

// The frame's moves go on to the view: a windowed engine draws where its client area is.
void CMainWnd::onMove(wxMoveEvent& event) {
  view_->view().OnMove();
  event.Skip();
}

void CMainWnd::onActivate(wxActivateEvent& event) {
  traceLog("CMainWnd::OnActivate(%d)\n", event.GetActive() ? 1 : 0);
  if (event.GetActive()) view_->forgetKeyMessages();
  view_->view().OnActivate(event.GetActive());
  event.Skip();
}

::RECT CMainWnd::clientRect() const {
  wxSize size = GetClientSize();
  return ::RECT{0, 0, size.x, size.y};
}

lv::POINT CMainWnd::clientOrigin() const {
  if (!IsShown()) return lv::POINT{0, 0};
  wxPoint origin = ClientToScreen(wxPoint(0, 0));
  return lv::POINT{origin.x, origin.y};
}

bool CMainWnd::isKeyDown(uint32_t virtualKey) const { return view_->keyDown(virtualKey); }

int CMainWnd::messageBox(const std::string& text, const std::string& caption, uint32_t type) {
  return lv::messageBox(text, caption, type);
}
