#pragma once
// The four toolkit pages of "Scene Options" over their models: Cameras (6002), Objects
// (148), Nodes (6004) and Timing (147), with the controls and captions of their dialogs.
#include <memory>

#include "viewer/sceneopt_model.h"
#include "viewer/sceneopt_page.h"
#include "viewer/tree_wxitems.h"

class wxListBox;
class wxTreeCtrl;
class ClipControl;

class CCamerasPage final : public ScenePage {
 public:
  static constexpr int kDialog = 6002;
  CCamerasPage(wxWindow* book, CamerasPageModel& model);
  void Open() override;
  bool TakeValues() override;

 private:
  void show();
  void setCurrent();
  CamerasPageModel& model_;
  wxListBox* list_;
};

class CObjectsPage final : public ScenePage {
 public:
  static constexpr int kDialog = 148;
  CObjectsPage(wxWindow* book, ObjectsPageModel& model);
  void Open() override;
  bool TakeValues() override;

 private:
  void show();
  ObjectsPageModel& model_;
  wxListBox* list_;
};

class CNodesPage final : public ScenePage {
 public:
  static constexpr int kDialog = 6004;
  CNodesPage(wxWindow* book, NodesPageModel& model);
  void Open() override;
  bool TakeValues() override;
  // The node of the tree's selected item, -1 for none.
  int SelectedItemNode() const;

 private:
  void show();
  void refill();
  NodesPageModel& model_;
  wxTreeCtrl* tree_;
  std::unique_ptr<WxTreeItems> items_;
};

class CTimingPage final : public ScenePage {
 public:
  static constexpr int kDialog = 147;
  CTimingPage(wxWindow* book, TimingPageModel& model, const CDskTbl& table);
  void Open() override;
  bool TakeValues() override;

 private:
  void show();
  TimingPageModel& model_;
  const CDskTbl& table_;
  ClipControl* clip_;
};
