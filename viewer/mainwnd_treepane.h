#pragma once
// The scene tree pane left of the view. Its width is the user's when one was saved or
// configured; otherwise the pane widens to show its labels whole as the tree fills (up to
// a third of the frame), until the user moves the sash.
#include <wx/aui/aui.h>

class wxTreeCtrl;
class wxTreeEvent;
class wxIdleEvent;
class wxPaintEvent;
class wxWindowDestroyEvent;

class TreePaneFit final {
 public:
  // The narrowest the pane gets, also when the user drags the sash.
  static constexpr int kNarrowest = 70;

  TreePaneFit(wxAuiManager& manager, wxWindow& pane, bool fitLabels);
  ~TreePaneFit();
  TreePaneFit(const TreePaneFit&) = delete;
  TreePaneFit& operator=(const TreePaneFit&) = delete;

 private:
  void onIdle(wxIdleEvent& event);
  void onExpanded(wxTreeEvent& event);
  void onPaint(wxPaintEvent& event);
  void onDestroy(wxWindowDestroyEvent& event);
  void unbind();
  // The width the labels now shown need, scroll bar and margin included.
  int labelsWidth() const;
  void setWidth(int width);

  wxAuiManager& manager_;
  wxWindow& pane_;
  wxTreeCtrl* tree_ = nullptr;
  bool fitting_ = false;
  bool bound_ = false;
  bool due_ = true;
  int lastWidth_ = 0;
};
