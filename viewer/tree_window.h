#pragma once
// CTreeWindow: the scene tree in the main frame's left pane and the bus stream "TREE".
// The stream object owns its tree control; a control destroyed with its parent window
// first tells the stream, which then only forgets it, so nothing is deleted twice. The
// bus owns the stream and deletes it when the stream is removed.
#include <string>

#include "stream.h"
#include "viewer/tree_scene.h"
#include "viewer/tree_wxitems.h"

class wxWindow;

class CTreeWindow final : public QXRStream, public SceneTreeSite {
 public:
  // The tree control is made as a child of parent, with the pictures of bitmap 125.
  explicit CTreeWindow(wxWindow* parent);
  ~CTreeWindow() override;
  CTreeWindow(const CTreeWindow&) = delete;
  CTreeWindow& operator=(const CTreeWindow&) = delete;

  // The one tree window of the program, or null.
  static CTreeWindow* current();

  // QXRStream
  int init(char*, int) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override { return bus ? logic_.RecordMessage(*bus) : 0; }
  int handleCycle() override { return 0; }

  void Refill() { logic_.Refill(); }
  void Reset() { logic_.Reset(); }
  void Rebuild() { logic_.Rebuild(); }
  void RefreshImages() { logic_.RefreshImages(); }
  // The message monitor into the view's frame (nothing without a monitor record).
  static std::string DrawMonitor(int width, int height);

  // The control, null once it was destroyed with its parent.
  wxWindow* window() const;
  SceneTree& logic() { return logic_; }

  // SceneTreeSite
  CDskTbl* currentScene() const override;
  void redrawView() override;
  void refillCameraSelector() override;
  int debugDisplay() const override;

 private:
  class Control;
  void controlDestroyed();

  Control* control_;
  WxTreeItems items_;
  SceneTree logic_;
};
