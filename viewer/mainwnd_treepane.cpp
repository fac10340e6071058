#include "viewer/mainwnd_treepane.h"

#include <wx/settings.h>
#include <wx/treectrl.h>

#include <algorithm>

namespace {

// Room right of the widest label and for the vertical scroll bar.
constexpr int kLabelMargin = 8;

}  // namespace

TreePaneFit::TreePaneFit(wxAuiManager& manager, wxWindow& pane, bool fitLabels)
    : manager_(manager), pane_(pane), tree_(dynamic_cast<wxTreeCtrl*>(&pane)), fitting_(fitLabels && tree_) {
  if (!fitting_) return;
  bound_ = true;
  pane_.Bind(wxEVT_IDLE, &TreePaneFit::onIdle, this);
  pane_.Bind(wxEVT_TREE_ITEM_EXPANDED, &TreePaneFit::onExpanded, this);
  // New or changed items repaint the tree: the labels are measured again after that.
  pane_.Bind(wxEVT_PAINT, &TreePaneFit::onPaint, this);
  // The tree belongs to the bus's stream "TREE", which may take it down first.
  pane_.Bind(wxEVT_DESTROY, &TreePaneFit::onDestroy, this);
}

TreePaneFit::~TreePaneFit() { unbind(); }

void TreePaneFit::unbind() {
  if (!bound_) return;
  bound_ = false;
  fitting_ = false;
  pane_.Unbind(wxEVT_IDLE, &TreePaneFit::onIdle, this);
  pane_.Unbind(wxEVT_TREE_ITEM_EXPANDED, &TreePaneFit::onExpanded, this);
  pane_.Unbind(wxEVT_PAINT, &TreePaneFit::onPaint, this);
  pane_.Unbind(wxEVT_DESTROY, &TreePaneFit::onDestroy, this);
}

void TreePaneFit::onDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  if (event.GetEventObject() == &pane_) unbind();
}

void TreePaneFit::onExpanded(wxTreeEvent& event) {
  event.Skip();
  due_ = true;
}

void TreePaneFit::onPaint(wxPaintEvent& event) {
  event.Skip();
  due_ = true;
}

int TreePaneFit::labelsWidth() const {
  int right = 0;
  for (wxTreeItemId item = tree_->GetFirstVisibleItem(); item.IsOk(); item = tree_->GetNextVisible(item)) {
    wxRect rect;
    if (tree_->GetBoundingRect(item, rect, true)) right = std::max(right, rect.GetRight() + 1);
  }
  // Bounding rectangles are in client coordinates, which scroll with the tree.
  const int scrolled = tree_->GetScrollPos(wxHORIZONTAL);
  const int border = pane_.GetSize().x - pane_.GetClientSize().x;
  return right + scrolled + border + kLabelMargin + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &pane_);
}

void TreePaneFit::setWidth(int width) {
  wxAuiPaneInfo& info = manager_.GetPane(&pane_);
  if (!info.IsOk()) return;
  // A docked pane keeps its dock's width: the least width makes the dock take the new
  // one, and the least is then let go so that the sash can narrow it again.
  info.BestSize(width, -1).MinSize(width, -1);
  manager_.Update();
  info.MinSize(kNarrowest, -1);
  manager_.Update();
  lastWidth_ = pane_.GetSize().x;
}

void TreePaneFit::onIdle(wxIdleEvent& event) {
  event.Skip();
  if (!fitting_) return;
  const int width = pane_.GetSize().x;
  if (lastWidth_ != 0 && width != lastWidth_) {
    fitting_ = false;  // the user moved the sash: the width is theirs
    return;
  }
  if (!due_ || !pane_.IsShownOnScreen()) return;
  due_ = false;
  const wxWindow* frame = wxGetTopLevelParent(&pane_);
  const int widest = frame ? std::max(TreePaneFit::kNarrowest, frame->GetClientSize().x / 3) : width;
  const int wanted = std::min(labelsWidth(), widest);
  if (wanted > width) setWidth(wanted);
  else if (lastWidth_ == 0) lastWidth_ = width;
}
