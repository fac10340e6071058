// Recording the bus traffic: every delivered path becomes a chain of NameTree nodes
// with tree items below the top level, and each path keeps its last payload.
#include "bus.h"
#include "viewer/tree_nametree.h"
#include "viewer/tree_scene.h"

namespace {
constexpr int kMaxRecordedComponents = 128;
}

int SceneTree::RecordMessage(QXRManager& bus) {
  if (site_.debugDisplay() == 0) return BUS_NOTHING;
  const int n = bus.messageSize();
  if (!messageRoot_) messageRoot_ = new NameTree("ROOT", nullptr, 0);
  cursor_ = messageRoot_;
  for (int i = 0; bus.currentPath && i < kMaxRecordedComponents; ++i) {
    const char* component = bus.currentPath->getComponent(i, 1);
    if (!component || !*component) break;
    NameTree* next = cursor_->FindChild(component);
    if (!next) {
      const TreeItem parentItem = cursor_ == messageRoot_ ? kNoItem : reinterpret_cast<TreeItem>(cursor_->data());
      const TreeItem item = items_.insertItem(parentItem, component, kImageOther, -1, false);
      next = new NameTree(component, reinterpret_cast<void*>(item), 0);
      cursor_->AddChild(next);
    }
    cursor_ = next;
  }
  if (n <= 0) return 0;
  NameTree* payload = cursor_->FindChild("");
  if (payload) {
    payload->ResizePayload(n);
  } else {
    payload = NameTree::NewPayload(n);
    cursor_->AddChild(payload);
  }
  bus.readBytes(payload->bytes(), n);
  return 0;
}
