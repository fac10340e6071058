#pragma once
// The main frame: a toolkit frame holding the view. It routes the command ids (33000 to
// 33999 go to the modules as ":MAIN.BUTTON"), runs the application commands (exit, File
// Open, help, undo and redo, the info overlay), reports the view's size to the modules
// and, as the window the engine is created on, is a lv::HostWindow.
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw/hostwindow.h"

class ViewWindow;
class CTwain;
class TwainDialogs;
class QXRManager;
class CDskTbl;
class CViewDoc;
class FrameBars;
class RecentFileList;
class wxMenuBar;

// What the frame does through the program around it.
struct MainFrameActions {
  std::function<QXRManager*()> bus;
  std::function<void(const std::string&)> openDocument;
  std::function<void()> openHelp;
  // The frame was closed: the program ends.
  std::function<void()> closed;
  // An engine command (switch, full screen, the engine's options).
  std::function<void(int)> engineCommand;
  // The document and its recent-file list (either may be null).
  std::function<CViewDoc*()> document;
  std::function<RecentFileList*()> recentFiles;
};

class CMainWnd final : public wxFrame, public lv::HostWindow {
 public:
  CMainWnd(MainFrameActions actions, QXRManager* (*bus)(), CDskTbl* (*scene)());
  ~CMainWnd() override;

  // The one main frame, or null.
  static CMainWnd* current();

  ViewWindow* viewWindow() const { return view_; }
  HWND handle() const { return handle_; }

  // Queues WM_COMMAND id to the frame.
  void PostCommand(int id);
  // Runs a command now.
  void OnCommand(int id);
  // "MAIN.SCREEN.SIZE" with the view's client width and height; the status bar shows the
  // frame's size.
  void SendScreenSize();

  // The bars (mainwnd_bars.h): status texts, the camera selector and the frame slider.
  void SetStatusText(int pane, const std::string& text);
  void FillCameraSelector();
  void UpdateFrameSlider();
  // The handle of the main tool bar the modules press buttons of ("MAIN.WINDOW.TOOLBAR").
  uint32_t toolbarHandle() const;
  FrameBars* bars() const { return bars_.get(); }
  // The recent-file entries of the File menu follow the list.
  void ShowRecentFiles(const std::vector<std::string>& paths);
  // Writes the window's rectangle, the view's info settings and the dock layout.
  void SaveSettings();
  // Scanners and cameras: the acquisition object, made (and the source manager loaded)
  // the first time it is needed.
  CTwain* Twain();
  // The frame's message filter: the acquisition sees every window message before the
  // frame's own translation (a source's notices arrive as window messages).
  void PreTranslateMessage(const lv::MSG& message);
  // The update handlers of 43100 (while the source manager is loaded) and 43101 (once
  // a source was chosen).
  bool OnUpdateFileSelectsource();
  bool OnUpdateFileAcquire();

  // lv::HostWindow
  ::RECT clientRect() const override;
  lv::POINT clientOrigin() const override;
  // A full-screen engine presents on the frame: its frames go to the view
  // (engineswitch_shell.cpp).
  void present(const uint32_t* pixels, int width, int height, int pitch) override;
  int presentCount() const override;
  void setFullScreen(bool on) override { ShowFullScreen(on); }
  bool ShowFullScreen(bool show, long style = wxFULLSCREEN_ALL) override;
  bool isFullScreen() const override { return IsFullScreen(); }
  // Moves and sizes the frame to a windowed frame rectangle. Just out of full screen the
  // toolkit reckons the frame without the window manager's border and caption and would
  // give the whole size to the client area: the rectangle is placed once the frame has
  // the border it had before full screen again (onSize), at once when it has.
  void placeWindowed(const wxRect& rect);
  bool isKeyDown(uint32_t virtualKey) const override;
  int messageBox(const std::string& text, const std::string& caption, uint32_t type) override;
  void* dialogParent() const override { return const_cast<CMainWnd*>(this); }

 private:
  void onMenu(wxCommandEvent& event);
  void onClose(wxCloseEvent& event);
  void onActivate(wxActivateEvent& event);
  void onMove(wxMoveEvent& event);
  void onDropFiles(wxDropFilesEvent& event);
  void applyTrackingLimits(bool fullScreen);
  void writeInt(const char* path, int value);
  void fileOpen();
  void onUpdateTwain(wxUpdateUIEvent& event);
  void selectSource();

  // mainwnd_frame_commands.cpp: the frame's own commands; false for an id it has none of.
  bool runFrameCommand(int id);
  bool runBarCommand(int id);
  bool runPlayCommandOnScene(int id);
  void runSizePreset(int id);
  void runEditCommand(int id);
  void saveAs();
  void attachMenu(bool on);
  void updateMenuChecks();
  void onCameraChosen(wxCommandEvent& event);
  void onSliderScroll(wxCommandEvent& event);
  void onSize(wxSizeEvent& event);
  void onMenuLoop(wxMenuEvent& event);
  void showFrameSize();
  // mainwnd_placement_wx.cpp
  void restorePlacement();
  void placeDefault();
  CViewDoc* document() const;

  MainFrameActions actions_;
  CDskTbl* (*scene_)() = nullptr;
  ViewWindow* view_ = nullptr;
  HWND handle_ = 0;
  wxMenuBar* menu_ = nullptr;
  bool menuAttached_ = false;
  std::unique_ptr<FrameBars> bars_;
  // The dialogs outlive the acquisition, which closes its source through them.
  std::unique_ptr<TwainDialogs> twainDialogs_;
  std::unique_ptr<CTwain> twain_;
  // Frame size less client size, as windowed before full screen; the rectangle to place
  // on leaving it, until the frame has that border again.
  wxSize borderBeforeFullScreen_;
  wxRect placedAfterFullScreen_;
  bool placingAfterFullScreen_ = false;
  void placeAgainWithBorder();
};
