/*
 * Builds and runs the bars around the view: the status bar, three dockable tool bars and, on
 * request, a tree pane at the left. The constructor hands the tool bars and the view to one
 * wxAuiManager, which later layout changes go through; the status bar belongs to the frame and is
 * handled apart. A click goes on to the frame as a command, and the pressed look of the mode
 * buttons comes back through sendMessage.
 */
#include "viewer/mainwnd_bars.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/statusbr.h>

#include <algorithm>

#include "core/config.h"
#include "platform/handles.h"
#include "platform/profile.h"
#include "viewer/mainwnd_bar_art.h"
#include "viewer/mainwnd_bar_images.h"
#include "viewer/mainwnd_play.h"
#include "viewer/mainwnd_prompts.h"
#include "viewer/mainwnd_treepane.h"

namespace {

// The main bar's buttons in order (0 = separator); the edit-mode buttons show the mode the
// module is in, so they are check tools.
constexpr int kMainButtons[] = {33001, 33019, 33014, 33010, 0, 33030, 33018, 0, 33012, 33013, 33016};
constexpr int kPlayButtons[] = {203, 206, 200, 205, 204};
// A button of kMainButtons left out here is a plain tool: sendMessage records its state but does
// not draw it pressed.
constexpr int kCheckedMainButtons[] = {33019, 33030, 33012, 33013, 33016};
constexpr int kCameraSelectorWidth = 100;
constexpr int kFrameSliderWidth = 80;
// The size pane's room beside its text: the field's margins on both sides.
constexpr int kSizePaneMargin = 12;
constexpr char kBarsSection[] = "Bars";
constexpr char kLayoutValue[] = "Layout";

const char* paneName(int barId) {
  switch (barId) {
    case kMainBarId: return "Main Toolbar";
    case kPlayBarId: return "Play Toolbar";
    case kFrameBarId: return "Frame Bar";
    default: return "";
  }
}

bool isCheckedMainButton(int id) {
  for (int checked : kCheckedMainButtons)
    if (checked == id) return true;
  return false;
}

wxString tip(int id) { return wxString::FromUTF8(commandTip(id).c_str()); }
wxString prompt(int id) { return wxString::FromUTF8(commandPrompt(id).c_str()); }

}  // namespace

FrameBars::FrameBars(wxFrame& frame, wxWindow& client) : frame_(frame), manager_(&frame) {
  // The status bar comes first: its font measures the size pane, and buildPlayBar takes that font
  // for the camera selector. The width of -1 gives the second pane all the remaining room.
  status_ = frame.CreateStatusBar(2, wxSTB_DEFAULT_STYLE, kStatusBarId);
  sizePaneWidth_ = status_->GetTextExtent(" 000 x 000 ").x + kSizePaneMargin;
  const int widths[] = {sizePaneWidth_, -1};
  status_->SetStatusWidths(2, widths);
  frame.SetStatusBarPane(1);  // the command prompts go where the modules' texts go
  buildMainBar();
  buildPlayBar();
  buildFrameBar();
  manager_.AddPane(&client, wxAuiPaneInfo().Name("View").CenterPane().PaneBorder(false));
  // A saved layout finds its panes by Name, so a renamed pane would no longer match the layouts
  // already stored. Caption is only the text shown.
  manager_.AddPane(mainBar_, wxAuiPaneInfo().Name("MainBar").Caption(paneName(kMainBarId)).ToolbarPane().Top()
                                 .Row(0).Position(0));
  // The play bar below the main bar, which is wider than the default window, and the
  // frame bar to its right.
  manager_.AddPane(playBar_, wxAuiPaneInfo().Name("PlayBar").Caption(paneName(kPlayBarId)).ToolbarPane().Top()
                                 .Row(1).Position(0).LeftDockable(false).RightDockable(false));
  manager_.AddPane(frameBar_, wxAuiPaneInfo().Name("FrameBar").Caption(paneName(kFrameBarId)).ToolbarPane().Top()
                                  .Row(1).Position(1).LeftDockable(false).RightDockable(false));
  // The keyboard stays with the view (Tab is one of its keys): bars take no focus.
  for (wxWindow* bar : std::initializer_list<wxWindow*>{status_, mainBar_, playBar_, frameBar_}) bar->SetCanFocus(false);
  manager_.Update();
  // The handle is made last: a message arriving through it goes straight to mainBar_, which must
  // exist by then.
  handle_ = lvHandleCreate(static_cast<lv::ToolbarWindow*>(this), LV_HANDLE_TOOLBAR);
}

FrameBars::~FrameBars() {
  lvHandleRelease(handle_, LV_HANDLE_TOOLBAR);
  release();
}

// Can be called ahead of the destructor, which calls it too: managing_ makes a second call do
// nothing. The tree fit goes first because it was given manager_. UnInit detaches the manager from
// the frame and has to run before the frame is destroyed.
void FrameBars::release() {
  if (!managing_) return;
  treeFit_.reset();
  managing_ = false;
  manager_.UnInit();
}

void FrameBars::buildMainBar() {
  mainBar_ = new wxAuiToolBar(&frame_, kMainBarId, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
  mainBar_->SetName(paneName(kMainBarId));
  // The tool bar owns its art provider and deletes it.
  mainBar_->SetArtProvider(new MainBarArt());
  mainBar_->SetToolBitmapSize(wxSize(55, 38));
  for (int id : kMainButtons) {
    if (id == 0) {
      mainBar_->AddSeparator();
      continue;
    }
    const wxItemKind kind = isCheckedMainButton(id) ? wxITEM_CHECK : wxITEM_NORMAL;
    mainBar_->AddTool(id, wxEmptyString, mainBarImage(id), tip(id), kind);
    mainBar_->SetToolLongHelp(id, prompt(id));
  }
  mainBar_->Realize();
  mainBar_->Bind(wxEVT_TOOL, &FrameBars::onMainBarTool, this);
}

void FrameBars::buildPlayBar() {
  playBar_ = new wxAuiToolBar(&frame_, kPlayBarId, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
  playBar_->SetName(paneName(kPlayBarId));
  playBar_->SetToolBitmapSize(wxSize(16, 16));
  for (int id : kPlayButtons) {
    const bool checks = id == kPlayStop || id == kPlayForward || id == kPlayRewind;
    playBar_->AddTool(id, wxEmptyString, playBarImage(id), tip(id), checks ? wxITEM_CHECK : wxITEM_NORMAL);
    playBar_->SetToolLongHelp(id, prompt(id));
  }
  playBar_->AddSeparator();
  cameraSelector_ = new wxChoice(playBar_, kCameraSelectorId, wxDefaultPosition, wxSize(kCameraSelectorWidth, -1));
  cameraSelector_->SetFont(status_->GetFont());
  cameraSelector_->SetMinSize(wxSize(kCameraSelectorWidth, -1));
  cameraSelector_->SetCanFocus(false);
  cameraSelector_->Append("No view");
  cameraSelector_->SetSelection(0);
  playBar_->AddControl(cameraSelector_);
  playBar_->Realize();
}

void FrameBars::buildFrameBar() {
  frameBar_ = new wxAuiToolBar(&frame_, kFrameBarId, wxDefaultPosition, wxDefaultSize, wxAUI_TB_DEFAULT_STYLE);
  frameBar_->SetName(paneName(kFrameBarId));
  frameBar_->SetToolBitmapSize(wxSize(16, 16));
  frameBar_->AddTool(kPlayPrevious, wxEmptyString, playBarImage(kPlayPrevious), tip(kPlayPrevious));
  frameSlider_ = new wxSlider(frameBar_, kFrameSliderId, 0, 0, 1, wxDefaultPosition, wxSize(kFrameSliderWidth, 14),
                              wxSL_HORIZONTAL);
  frameSlider_->SetMinSize(wxSize(kFrameSliderWidth, -1));
  frameSlider_->SetCanFocus(false);
  frameBar_->AddControl(frameSlider_);
  frameBar_->AddTool(kPlayNext, wxEmptyString, playBarImage(kPlayNext), tip(kPlayNext));
  frameBar_->Realize();
}

// A click sends the command; whether the button shows pressed is the module's to say.
void FrameBars::onMainBarTool(wxCommandEvent& event) {
  const int id = event.GetId();
  if (isCheckedMainButton(id)) {
    // The toolkit has already flipped a check tool when this event arrives, so it is set back to
    // the last state reported. With 33030 up, a click checks it, pressed(33030) gives false, and
    // it goes up again until a TB_PRESSBUTTON says down.
    mainBar_->ToggleTool(id, pressed(id));
    mainBar_->Refresh(false);
  }
  event.Skip();
}

bool FrameBars::pressed(int id) const {
  auto found = pressed_.find(id);
  return found != pressed_.end() && found->second;
}

// Only the low 16 bits of lParam tell down from up: 1 presses, while 0x10000 has a low word of 0
// and releases. The result is 1 when the state was taken, 0 for another message or an id the main
// bar does not have.
intptr_t FrameBars::sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != lv::TB_PRESSBUTTON) return 0;
  const int id = static_cast<int>(wParam);
  if (mainBar_->FindTool(id) == nullptr) return 0;
  const bool down = (lParam & 0xFFFF) != 0;
  pressed_[id] = down;
  if (isCheckedMainButton(id)) mainBar_->ToggleTool(id, down);
  mainBar_->Refresh(false);
  return 1;
}

wxWindow* FrameBars::barWindow(int barId) const {
  switch (barId) {
    case kMainBarId: return mainBar_;
    case kPlayBarId: return playBar_;
    case kFrameBarId: return frameBar_;
    default: return nullptr;
  }
}

bool FrameBars::shown(int barId) const {
  if (barId == kStatusBarId) return status_->IsShown();
  wxWindow* bar = barWindow(barId);
  return bar && const_cast<wxAuiManager&>(manager_).GetPane(bar).IsShown();
}

void FrameBars::show(int barId, bool on) {
  // The status bar is no pane of the manager. The size event makes the frame lay itself out again,
  // so the panes take up or give back its room.
  if (barId == kStatusBarId) {
    status_->Show(on);
    frame_.SendSizeEvent();
    return;
  }
  wxWindow* bar = barWindow(barId);
  if (!bar) return;
  manager_.GetPane(bar).Show(on);
  manager_.Update();
}

// Returns true when a stored layout was applied. With none stored, or one the manager rejects, the
// bars follow the configuration and the result is false. The stored StatusBar value counts only
// together with a layout; if it is missing, the bar is shown.
bool FrameBars::restoreLayout(lv::Profile& profile) {
  const std::string saved = profile.getProfileString(kBarsSection, kLayoutValue, "");
  if (!saved.empty() && manager_.LoadPerspective(wxString::FromUTF8(saved.c_str()), true)) {
    show(kStatusBarId, profile.getProfileInt(kBarsSection, "StatusBar", 1) != 0);
    return true;
  }
  const ConfigSettings& config = configSettings();
  manager_.GetPane(mainBar_).Show(config.mainBar != 0);
  manager_.GetPane(playBar_).Show(config.playBar != 0);
  manager_.GetPane(frameBar_).Show(config.frameBar != 0);
  manager_.Update();
  show(kStatusBarId, config.statusBar != 0);
  return false;
}

void FrameBars::addTreePane(wxWindow& tree, int width, bool fitLabels) {
  // A width below the limit is raised to it, so 0 gives a pane of kNarrowest; MinSize keeps the
  // same limit afterwards.
  width = std::max(width, TreePaneFit::kNarrowest);
  manager_.AddPane(&tree, wxAuiPaneInfo().Name("Tree").Left().CaptionVisible(false).CloseButton(false)
                              .Floatable(false).Movable(false).PaneBorder(false).BestSize(width, 256)
                              .MinSize(TreePaneFit::kNarrowest, -1));
  manager_.Update();
  treeFit_ = std::make_unique<TreePaneFit>(manager_, tree, fitLabels);
}

void FrameBars::coverForFullScreen(bool fullScreen) {
  // The kept layout doubles as the flag: not empty means the panes are covered. Entering twice
  // therefore does not overwrite the user's layout with one of hidden panes, and leaving without
  // having entered does nothing.
  if (fullScreen == !layoutBeforeFullScreen_.empty()) return;
  if (fullScreen) {
    layoutBeforeFullScreen_ = manager_.SavePerspective();
    wxAuiPaneInfoArray& panes = manager_.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
      if (panes[i].dock_direction != wxAUI_DOCK_CENTER) panes[i].Hide();
    manager_.Update();
  } else {
    // The layout string records which panes were hidden, so a bar the user had switched off stays
    // off after full screen.
    manager_.LoadPerspective(layoutBeforeFullScreen_, true);
    layoutBeforeFullScreen_.clear();
  }
}

void FrameBars::saveLayout(lv::Profile& profile) {
  // Leaving in full screen keeps the layout the user had around the view.
  const wxString layout = layoutBeforeFullScreen_.empty() ? manager_.SavePerspective() : layoutBeforeFullScreen_;
  profile.setString(kBarsSection, kLayoutValue, layout.utf8_string());
  profile.setDword(kBarsSection, "StatusBar", status_->IsShown() ? 1 : 0);
}

void FrameBars::setStatusText(int pane, const std::string& text) {
  const wxString shown = wxString::FromUTF8(text.c_str());
  if (pane == 0) fitSizePane(shown);
  status_->SetStatusText(shown, pane);
  status_->Update();
}

void FrameBars::fitSizePane(const wxString& text) {
  // The pane starts sized for " 000 x 000 "; a wider text (a side of 1000 pixels or
  // more) widens it, so the size is never cut short. It does not narrow again, which
  // would make the other pane's text jump with each size.
  const int wanted = status_->GetTextExtent(text).x + kSizePaneMargin;
  // From a width of 80, a text 75 wide wants 75 + 12 = 87 and widens the pane; a later text 60
  // wide wants 72 and leaves it at 87.
  if (wanted <= sizePaneWidth_) return;
  sizePaneWidth_ = wanted;
  const int widths[] = {sizePaneWidth_, -1};
  status_->SetStatusWidths(2, widths);
}

std::string FrameBars::statusText(int pane) const { return status_->GetStatusText(pane).utf8_string(); }

// The step buttons are spread over two bars, the seeks on the play bar and the single steps on the
// frame bar, so both are switched by stepsEnabled and both repainted.
void FrameBars::showPlayState(int playState) {
  const PlayEnabling enabling = playEnabling(playState);
  playBar_->ToggleTool(kPlayStop, enabling.stopChecked);
  playBar_->ToggleTool(kPlayForward, enabling.forwardChecked);
  playBar_->ToggleTool(kPlayRewind, enabling.rewindChecked);
  for (int id : {kPlaySeekStart, kPlaySeekEnd}) playBar_->EnableTool(id, enabling.stepsEnabled);
  for (int id : {kPlayNext, kPlayPrevious}) frameBar_->EnableTool(id, enabling.stepsEnabled);
  playBar_->Refresh(false);
  frameBar_->Refresh(false);
}
