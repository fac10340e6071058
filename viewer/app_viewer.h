#pragma once
// The viewer as the application object sees it: the render engine binding, the main
// frame with its view, and the document. The program's composition root installs one.
#include <memory>
#include <string>

#include "core/app_viewer.h"
#include "viewer/app_engine.h"
#include "viewer/doc.h"
#include "viewer/recentfiles.h"

class CVistrelApp;
class CMainWnd;
class ViewWindow;
class CViewWnd;

class ViewerShell final : public AppViewer, private DocumentSite {
 public:
  explicit ViewerShell(CVistrelApp& app);
  ~ViewerShell() override;

  std::unique_ptr<StatusWindow> makeStatusWindow(int templateId, const std::string& text) override;
  bool bindEngine() override;
  bool createWindows() override;
  uint32_t mainWindowHandle() const override;
  uint32_t viewHandle() const override;
  uint32_t toolbarHandle() const override;
  bool createRender(StatusWindow& status) override;
  void enterConfiguredFullScreen() override {}
  void openDocument(const std::string& path) override;
  void showMainWindow() override;
  void postCommand(int id) override;

  bool hasView() const override;
  void redraw() override;
  bool viewActive() const override;
  bool canRender() override;
  bool frameDue() override;
  bool playing() override;
  void updateFrameSlider() override;
  ErrorStatus drawFrame() override;
  void takeMessage(const lv::MSG& message) override;
  void offerToView(lv::MSG& message) override;

  bool hasMainWindow() const override { return frame_ != nullptr; }
  void attachTable(uint32_t tableHandle) override;
  bool showStatus(const std::string& text) override;
  bool postExit() override;
  void refillSceneTree() override;
  void updateTreeItem(int node) override;
  void refreshCameraSelector() override;
  QXRStream* treeStream() override;
  void destroyWindows() override;

  CViewDoc* document() const { return document_.get(); }
  // The engine commands of the frame: 32825 (switch), 4008 and 32826 (full screen),
  // 40021 and 40022 (the engine's options). In engineswitch_shell.cpp.
  void runEngineCommand(int id);
  // The program's engine to the view, with its strip callbacks.
  void bindEngineToView() { bindRenderToView(); }
  RecentFileList* recentFiles() override { return recent_.get(); }

 private:
  // DocumentSite
  QXRManager* bus() const override;
  CViewWnd* view() const override;
  void showError(const std::string& text) override;
  void updateAllViews() override;
  void activateView() override;
  void refreshFrame() override;
  void showLoadStatus(const std::string& text) override;
  void removeLoadStatus() override;
  void waitCursor(bool on) override;

  void showBox(const std::string& text, uint32_t icon);
  bool handleAccelerator(const lv::MSG& message);
  void saveEngineSettings();
  void bindRenderToView();

  CVistrelApp& app_;
  RenderEngineBinding engine_;
  CMainWnd* frame_ = nullptr;
  std::unique_ptr<CViewDoc> document_;
  std::unique_ptr<RecentFileList> recent_;
  std::unique_ptr<StatusWindow> loadStatus_;
};
