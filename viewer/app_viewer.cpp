/*
 * Connects the application object to the render engine, the main frame with its view, and the
 * document. Start-up runs in order: bindEngine() loads an engine, createWindows() makes the frame
 * and document, createRender() starts the engine on their window handles, and showMainWindow()
 * brings the view up. While running, offerToView() tries each message as an accelerator before the
 * view and its ports get it. destroyWindows() takes everything down again, users of the engine
 * before the engine itself.
 */
#include "viewer/app_viewer.h"

#include <wx/utils.h>

#include "bus.h"
#include "core/app.h"
#include "core/config.h"
#include "core/trace.h"
#include "datatree/lang/languages.h"
#include "irender.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "viewer/app_events.h"
#include "viewer/dlg_engine.h"
#include "viewer/engine_settings.h"
#include "viewer/focus_return.h"
#include "viewer/lang_frame.h"
#include "viewer/mainwnd.h"
#include "viewer/mainwnd_commands.h"
#include "viewer/scene.h"
#include "viewer/statusdlg.h"
#include "viewer/strip.h"
#include "viewer/tree_window.h"
#include "viewer/view_window.h"

namespace {

// Plain function callbacks cannot capture the shell, so they reach it and the application through
// these two pointers. The constructor sets them and the destructor clears them.
ViewerShell* g_shell = nullptr;
CVistrelApp* g_app = nullptr;

QXRManager* shellBus() { return g_app ? g_app->bus() : nullptr; }
// Each link is tested because the frame receives this callback before the document exists.
CDskTbl* shellScene() { return g_shell && g_shell->document() ? g_shell->document()->CurrentScene() : nullptr; }
int alwaysTrue() { return 1; }

}  // namespace

ViewerShell::ViewerShell(CVistrelApp& app) : app_(app) {
  g_shell = this;
  g_app = &app;
}

ViewerShell::~ViewerShell() {
  // The windows go first, while the callbacks they were given can still find the shell and the
  // bus.
  destroyWindows();
  if (app_.viewer() == this) app_.setViewer(nullptr);
  if (g_shell == this) g_shell = nullptr;
  g_app = nullptr;
}

void ViewerShell::showBox(const std::string& text, uint32_t icon) {
  lv::messageBox(text, lv::programName() + " ERROR", icon);
}

std::unique_ptr<StatusWindow> ViewerShell::makeStatusWindow(int templateId, const std::string& text) {
  return std::make_unique<StatusPopup>(templateId, text, &shellBus, true);
}

// Loads an engine in three steps, each with its own error box: the device layer, the choice, the
// load. Nothing here needs the main frame, so it can run before createWindows().
bool ViewerShell::bindEngine() {
  if (!deviceLayerStarts()) {
    showBox("No DirectDraw installed!", lv::MB_ICONSTOP);
    return false;
  }
  std::string saved = lv::appProfile().getProfileString("Settings", "RenderEngine", "");
  // The saved path is only a suggestion: what gets loaded is the path the chooser ends with,
  // whether or not it showed its dialog.
  CRenderEngineDlg chooser(nullptr, saved, false);
  if (chooser.DoModal() != CRenderEngineDlg::kResultOk) {
    showBox("No Render Engines found!", lv::MB_ICONSTOP);
    return false;
  }
  if (!engine_.load(chooser.fullPath())) {
    showBox("Invalid Render Engine!", lv::MB_ICONSTOP);
    return false;
  }
  return true;
}

bool ViewerShell::createWindows() {
  // The callbacks read document_ and recent_ when they are called, not now, because both are
  // created after the frame that receives these actions.
  MainFrameActions actions;
  actions.bus = [] { return shellBus(); };
  actions.openDocument = [this](const std::string& path) { openDocument(path); };
  actions.openHelp = [this] { app_.openHelp(); };
  actions.closed = [this] { app_.exitApplication(0); };
  actions.engineCommand = [this](int id) { runEngineCommand(id); };
  actions.document = [this] { return document_.get(); };
  actions.recentFiles = [this] { return recent_.get(); };
  frame_ = new CMainWnd(std::move(actions), &shellBus, &shellScene);
  // The framework's standard profile settings: nine recent files.
  recent_ = std::make_unique<RecentFileList>(lv::appProfile());
  // Set before Load(), so that a change reported during loading also reaches the frame.
  recent_->changed = [this] {
    if (frame_) frame_->ShowRecentFiles(recent_->entries());
  };
  recent_->Load();
  document_ = std::make_unique<CViewDoc>(static_cast<DocumentSite&>(*this));
  setFileStreamHost(document_.get());
  installEventFilter(app_.messages(), [] { return g_shell ? g_shell->viewHandle() : 0u; });
  // On this failure the frame and the document stay in place; destroyWindows() removes them.
  if (!frame_->viewWindow()) return false;
  installFocusReturn(frame_, frame_->viewWindow());
  // The language: dialogs translate from now on; the file is read and a language chosen.
  attachLanguage(frame_);
  SelectLanguage("");
  return true;
}

uint32_t ViewerShell::mainWindowHandle() const { return frame_ ? frame_->handle() : 0; }

uint32_t ViewerShell::viewHandle() const { return frame_ ? frame_->viewWindow()->handle() : 0; }

// Needs a loaded engine and the windows, since the engine is created on both handles. The view
// receives the engine only after creation has succeeded.
bool ViewerShell::createRender(StatusWindow& status) {
  status.setText("Initializing Render Engine " + engine_.name());
  ErrorStatus created = engine_.create(mainWindowHandle(), viewHandle());
  // Hidden before the result is tested, so in full-screen mode the popup is gone even when an
  // error box follows.
  if (configSettings().fullscreenMode) status.hide();
  if (created.code != 0) {
    showBox(created.text, lv::MB_ICONWARNING);
    return false;
  }
  bindRenderToView();
  return true;
}

void ViewerShell::bindRenderToView() {
  IRender* engine = engine_.engine();
  if (!engine) return;
  frame_->viewWindow()->view().SetRender(engine, engine_.engine2());
  // The first and last callbacks belong to this engine, so they must be set again whenever the
  // view is given another one; the middle one answers 1 every time.
  SetStripCallbacks(engine->GetDrawStripCallback(), &alwaysTrue, engine->GetBoxInViewCallback());
}

void ViewerShell::openDocument(const std::string& path) {
  if (document_) document_->OpenDocumentFile(path);
}

void ViewerShell::showMainWindow() {
  if (!frame_) return;
  frame_->Show();
  frame_->Raise();
  // The engine was created on the hidden frame: it learns where the view now is.
  frame_->viewWindow()->view().OnMove();
  frame_->viewWindow()->SetFocus();
  // The view's initial update makes it the active view.
  traceLog("CView::On%s\n", "InitialUpdate");
  frame_->viewWindow()->view().OnActivate(true);
  frame_->SendScreenSize();
  frame_->DragAcceptFiles(true);
  frame_->viewWindow()->view().Redraw();
}

void ViewerShell::postCommand(int id) {
  if (frame_) frame_->PostCommand(id);
}

bool ViewerShell::hasView() const { return frame_ != nullptr; }

void ViewerShell::redraw() {
  if (CViewWnd* v = view()) v->Redraw();
}

void ViewerShell::updateAllViews() {
  if (CViewWnd* v = view()) v->OnUpdate(0);
  redraw();
}

bool ViewerShell::viewActive() const {
  CViewWnd* v = view();
  return v && v->isActive();
}

// The frame must be shown as well as the view ready, so nothing is drawn between createRender()
// and showMainWindow().
bool ViewerShell::canRender() {
  CViewWnd* v = view();
  return v && frame_->IsShown() && v->CanDraw();
}

bool ViewerShell::frameDue() {
  CViewWnd* v = view();
  return v && v->IsChanged();
}

bool ViewerShell::playing() { return playState != 0; }

ErrorStatus ViewerShell::drawFrame() {
  CViewWnd* v = view();
  return v ? v->DrawFrame() : ErrorStatus();
}

// Turns a key press into a command for the frame; true means the message is used up. It uses
// frame_ untested, so the caller must have made sure of it, as offerToView() does through view().
bool ViewerShell::handleAccelerator(const lv::MSG& message) {
  if (message.message != lv::WM_KEYDOWN && message.message != lv::WM_SYSKEYDOWN) return false;
  ViewWindow* window = frame_->viewWindow();
  // A system key message counts as Alt held, whatever the view window reports for that key.
  KeyModifiers modifiers{window->keyDown(lv::VK_CONTROL),
                         message.message == lv::WM_SYSKEYDOWN || window->keyDown(lv::VK_MENU),
                         window->keyDown(lv::VK_SHIFT)};
  int command = acceleratorCommand(static_cast<uint32_t>(message.wParam), modifiers);
  if (command == 0) return false;
  frame_->PostCommand(command);
  return true;
}

void ViewerShell::takeMessage(const lv::MSG& message) {
  if (frame_) frame_->viewWindow()->noteKeyMessage(message.message, message.wParam);
}

// The frame's PreTranslateMessage() sees every message first. A matching accelerator then ends the
// matter, so the view never receives that key press.
void ViewerShell::offerToView(lv::MSG& message) {
  CViewWnd* v = view();
  if (!v) return;
  frame_->PreTranslateMessage(message);
  if (handleAccelerator(message)) return;
  if (message.message == lv::WM_KEYDOWN && v->OnKeyDown(message)) return;
  // A key press that the view did not claim still goes on to the ports; a command does not.
  if (message.message != lv::WM_COMMAND) v->RoutePortMessage(message);
}

void ViewerShell::refillSceneTree() {
  if (CTreeWindow* tree = CTreeWindow::current()) tree->Rebuild();
}

QXRStream* ViewerShell::treeStream() { return CTreeWindow::current(); }

void ViewerShell::refreshCameraSelector() {
  if (frame_) frame_->FillCameraSelector();
}

// The node number is not used: the images of the whole tree are refreshed.
void ViewerShell::updateTreeItem(int) {
  if (CTreeWindow* tree = CTreeWindow::current()) tree->RefreshImages();
}

void ViewerShell::attachTable(uint32_t tableHandle) {
  if (document_) document_->AttachDsk(tableHandle);
}

bool ViewerShell::showStatus(const std::string& text) {
  if (!frame_) return false;
  frame_->SetStatusText(1, text);
  return true;
}

// The modules press and release the main tool bar's buttons to show their edit mode;
// without it they enter no edit mode at all.
uint32_t ViewerShell::toolbarHandle() const { return frame_ ? frame_->toolbarHandle() : 0; }

void ViewerShell::updateFrameSlider() {
  if (frame_) frame_->UpdateFrameSlider();
}

void ViewerShell::refreshFrame() {
  if (!frame_) return;
  frame_->FillCameraSelector();
  frame_->UpdateFrameSlider();
}

// Exit takes the frame's ordinary command path; false tells the caller that there is no frame to
// take it.
bool ViewerShell::postExit() {
  if (!frame_) return false;
  frame_->PostCommand(57665);
  return true;
}

QXRManager* ViewerShell::bus() const { return app_.bus(); }

// Null until the frame exists and again after destroyWindows(), so callers test the result instead
// of frame_.
CViewWnd* ViewerShell::view() const { return frame_ ? &frame_->viewWindow()->view() : nullptr; }

void ViewerShell::showError(const std::string& text) {
  // A box in the middle of a paste (its port failed) is answered with the ordinary cursor.
  wxBusyCursorSuspender ordinaryCursor;
  showBox(text, lv::MB_ICONWARNING);
}

void ViewerShell::activateView() {
  if (frame_) frame_->viewWindow()->view().OnActivate(true);
}

// The first call creates the popup and later calls only change its text, until removeLoadStatus()
// drops it.
void ViewerShell::showLoadStatus(const std::string& text) {
  if (!frame_) return;
  if (!loadStatus_) loadStatus_ = std::make_unique<StatusPopup>(CStatusDlg::kTemplateNormal, text, &shellBus, false);
  else loadStatus_->setText(text);
}

void ViewerShell::removeLoadStatus() { loadStatus_.reset(); }

void ViewerShell::waitCursor(bool on) {
  // Busy cursors nest in wxWidgets, so each call with true needs its own call with false; the
  // wxIsBusy() test lets a surplus false pass without effect.
  if (on)
    wxBeginBusyCursor();
  else if (wxIsBusy())
    wxEndBusyCursor();
}

// The engine's full-screen state, mode and device, for the next start.
void ViewerShell::saveEngineSettings() { SaveEngineSettings(engine_.engine(), engine_.engine2(), lv::appProfile()); }

// The order matters: the hooks come off first, then the settings are saved while the engine and
// the frame still exist, and the frame goes last because the view lives in it.
void ViewerShell::destroyWindows() {
  removeEventFilter();
  removeFocusReturn();
  detachLanguage();
  loadStatus_.reset();
  saveEngineSettings();
  if (frame_) frame_->SaveSettings();
  if (frame_) {
    CViewWnd& v = frame_->viewWindow()->view();
    // Ports release their materials and viewports through the engine, so they must go before the
    // view lets go of it and before engine_.release().
    v.RemoveAllPorts();
    v.ReleaseRender();
  }
  engine_.release();
  if (document_) {
    // Cleared before the document is deleted, or the file streams would keep a dangling host.
    setFileStreamHost(nullptr);
    document_.reset();
  }
  if (frame_) {
    // wxWidgets deletes a top-level window later, not inside Destroy(), so the pointer is cleared
    // at once to stop further use.
    frame_->Destroy();
    frame_ = nullptr;
  }
}
