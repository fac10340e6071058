#pragma once
// The main frame's bars: the status bar (4000), the main tool bar (4001), the play tool
// bar (4002) with the camera selector (120) and the frame bar (4003) with the frame slider
// (32817), docked through the toolkit's dock manager around the frame's client window.
// The main tool bar is also what the modules press buttons of (TB_PRESSBUTTON) through
// its handle.
#include <wx/aui/aui.h>

#include <map>
#include <memory>
#include <string>

#include "platform/toolbar.h"

class TreePaneFit;
class wxAuiToolBar;
class wxChoice;
class wxFrame;
class wxSlider;
class wxStatusBar;
class wxWindow;

namespace lv {
class Profile;
}

constexpr int kStatusBarId = 4000, kMainBarId = 4001, kPlayBarId = 4002, kFrameBarId = 4003, kMenuBarCommand = 4004;
constexpr int kCameraSelectorId = 120;
constexpr int kFrameSliderId = 32817;

class FrameBars final : public lv::ToolbarWindow {
 public:
  FrameBars(wxFrame& frame, wxWindow& client);
  ~FrameBars() override;
  FrameBars(const FrameBars&) = delete;
  FrameBars& operator=(const FrameBars&) = delete;

  // The saved dock layout under "Bars" when there is one, else the configuration's
  // choice of bars. True when a saved layout was taken.
  bool restoreLayout(lv::Profile& profile);
  void saveLayout(lv::Profile& profile);

  // 4000-4003: shown or not; show changes it and lays the frame out again.
  bool shown(int barId) const;
  void show(int barId, bool on);

  // Pane 0 the frame's size, pane 1 the modules' status texts.
  void setStatusText(int pane, const std::string& text);
  std::string statusText(int pane) const;

  // The play bar's buttons for the play state (enabled steps, checked modes).
  void showPlayState(int playState);

  // The pressed state the modules gave a main bar button (a click does not change it).
  bool pressed(int id) const;

  wxChoice* cameraSelector() const { return cameraSelector_; }
  wxSlider* frameSlider() const { return frameSlider_; }
  uint32_t handle() const { return handle_; }

  // lv::ToolbarWindow
  intptr_t sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // The scene tree pane left of the view, width pixels wide (at least 70), with a sash;
  // fitLabels: the width is no one's choice, the pane widens to show its labels.
  void addTreePane(wxWindow& tree, int width, bool fitLabels);
  // Full screen shows the view alone: the docked bars and panes go while it lasts and
  // come back as they were (the menu and status bars are the frame's own, which the
  // toolkit hides itself).
  void coverForFullScreen(bool fullScreen);

  // Stops managing the frame (before the frame goes).
  void release();

 private:
  void buildMainBar();
  void buildPlayBar();
  void buildFrameBar();
  void onMainBarTool(wxCommandEvent& event);
  void fitSizePane(const wxString& text);
  wxWindow* barWindow(int barId) const;

  wxFrame& frame_;
  wxAuiManager manager_;
  wxStatusBar* status_ = nullptr;
  wxAuiToolBar* mainBar_ = nullptr;
  wxAuiToolBar* playBar_ = nullptr;
  wxAuiToolBar* frameBar_ = nullptr;
  wxChoice* cameraSelector_ = nullptr;
  wxSlider* frameSlider_ = nullptr;
  std::map<int, bool> pressed_;
  uint32_t handle_ = 0;
  bool managing_ = true;
  wxString layoutBeforeFullScreen_;
  std::unique_ptr<TreePaneFit> treeFit_;
  int sizePaneWidth_ = 0;
};
