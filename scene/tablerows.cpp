#include "scene/tablerows.h"

#include <cstring>
#include <vector>

#include "scene/slotrecords.h"

namespace {

// Nodes of a table with bounds-checked steps along their links.
struct NodeArray {
  explicit NodeArray(const CDskTbl& table) { nodes = slotRecords<node>(table, kSlotNodes, count); }
  bool has(uint16_t n) const { return nodes && n != kNone && n < count; }
  node* nodes = nullptr;
  int count = 0;
};

// An index that pointed past the removed node moves down; one that pointed at it is cut.
uint16_t shifted(uint16_t index, uint16_t removed) {
  if (index == kNone) return kNone;
  if (index == removed) return kNone;
  return index > removed ? static_cast<uint16_t>(index - 1) : index;
}

// Unlinks node r: its children take its place in its sibling chain and get its parent.
void spliceOut(NodeArray& a, uint16_t r) {
  node& gone = a.nodes[r];
  const uint16_t parent = gone.parent();
  const uint16_t next = gone.nextSibling();
  uint16_t head = next;
  const uint16_t child = a.has(gone.firstChild()) ? gone.firstChild() : kNone;
  if (child != kNone) {
    head = child;
    uint16_t last = child;
    for (int steps = 0; steps < a.count; ++steps) {
      a.nodes[last].SetParent(parent);
      const uint16_t after = a.nodes[last].nextSibling();
      if (!a.has(after) || after == r) break;
      last = after;
    }
    a.nodes[last].SetNextSibling(next);
  }
  for (int i = 0; i < a.count; ++i) {
    node& n = a.nodes[i];
    if (i == r) continue;
    if (n.nextSibling() == r) n.SetNextSibling(head);
    if (n.firstChild() == r) n.SetFirstChild(head);
  }
}

void shiftNodeLinks(NodeArray& a, uint16_t removed) {
  for (int i = 0; i < a.count; ++i) {
    node& n = a.nodes[i];
    n.SetParent(shifted(n.parent(), removed));
    n.SetNextSibling(shifted(n.nextSibling(), removed));
    n.SetFirstChild(shifted(n.firstChild(), removed));
  }
}

void shiftCameraAndLightNodes(CDskTbl& table, uint16_t removed) {
  int count = 0;
  camera* cameras = slotRecords<camera>(table, kSlotCameras, count);
  for (int i = 0; cameras && i < count; ++i) {
    cameras[i].SetNode(shifted(cameras[i].node(), removed));
    cameras[i].SetTargetNode(shifted(cameras[i].targetNode(), removed));
  }
  light* lights = slotRecords<light>(table, kSlotLights, count);
  for (int i = 0; lights && i < count; ++i) {
    lights[i].SetNode(shifted(lights[i].node(), removed));
    lights[i].SetTargetNode(shifted(lights[i].targetNode(), removed));
  }
  ViewState view = table.viewState();
  view.SetCurrentNode(shifted(view.currentNode(), removed));
  table.SetViewState(view);
}

int removeOneNode(CDskTbl& table, uint16_t r) {
  NodeArray a(table);
  if (!a.has(r)) return 0;
  spliceOut(a, r);
  if (!deleteRows(table, table.slotIndex(kSlotNodes), sizeof(node), r, 1)) return 0;
  const uint16_t transforms = table.slotIndex(kSlotTransforms);
  if (table.Present(transforms) && r < table.Count(transforms))
    deleteRows(table, transforms, sizeof(NodeTransform), r, 1);
  NodeArray after(table);
  shiftNodeLinks(after, r);
  shiftCameraAndLightNodes(table, r);
  return 1;
}

}  // namespace

uint16_t previousSibling(const CDskTbl& table, uint16_t n) {
  NodeArray a(table);
  if (!a.has(n)) return kNone;
  for (int i = 0; i < a.count; ++i)
    if (i != n && a.nodes[i].nextSibling() == n) return static_cast<uint16_t>(i);
  return kNone;
}

uint16_t firstSibling(const CDskTbl& table, uint16_t n) {
  NodeArray a(table);
  if (!a.has(n)) return kNone;
  const uint16_t parent = a.nodes[n].parent();
  if (a.has(parent) && a.has(a.nodes[parent].firstChild())) return a.nodes[parent].firstChild();
  uint16_t first = n;
  for (int steps = 0; steps < a.count; ++steps) {
    const uint16_t before = previousSibling(table, first);
    if (before == kNone || before == n) break;
    first = before;
  }
  return first;
}

uint16_t lastSibling(const CDskTbl& table, uint16_t n) {
  NodeArray a(table);
  if (!a.has(n)) return kNone;
  uint16_t last = n;
  for (int steps = 0; steps < a.count; ++steps) {
    const uint16_t next = a.nodes[last].nextSibling();
    if (!a.has(next) || next == n) break;
    last = next;
  }
  return last;
}

namespace {

// The descriptor of a well-known array, made empty when the table has none.
uint16_t slotArray(CDskTbl& table, int slot, uint32_t elementSize, uint16_t type) {
  uint16_t d = table.slotIndex(slot);
  if (d != kNone) return d;
  d = table.Add(0, elementSize, type);
  if (d != kNone) table.SetSlotIndex(slot, d);
  return d;
}

// Inserts count records, each as Reset makes it, before position; the position used.
template <class Record>
int32_t insertFresh(CDskTbl& table, uint16_t d, int32_t position, uint32_t count) {
  const int32_t at = d == kNone ? kNone : table.Insert(d, sizeof(Record), position, count);
  if (at == kNone) return kNone;
  Record* records = table.Records<Record>(d);
  for (uint32_t i = 0; records && i < count; ++i) records[at + static_cast<int32_t>(i)].Reset();
  return at;
}

}  // namespace

int32_t insertObjects(CDskTbl& table, int32_t position, uint32_t count) {
  return insertFresh<object>(table, slotArray(table, kSlotObjects, sizeof(object), kDskObject), position, count);
}

int32_t insertNodes(CDskTbl& table, int32_t position, uint32_t count) {
  const int32_t at = insertFresh<node>(table, slotArray(table, kSlotNodes, sizeof(node), kDskNode), position, count);
  if (at == kNone) return kNone;
  const uint16_t transforms = table.slotIndex(kSlotTransforms);
  if (transforms != kNone) {
    insertFresh<NodeTransform>(table, transforms, at, count);
    return at;
  }
  // A table without transforms gets one for every node.
  const uint32_t nodes = table.SlotCount(kSlotNodes);
  const uint16_t made = defineSlotArray(table, kSlotTransforms, nodes, sizeof(NodeTransform), kDskNodeTransform);
  NodeTransform* t = made == kNone ? nullptr : table.Records<NodeTransform>(made);
  for (uint32_t i = 0; t && i < nodes; ++i) t[i].Reset();
  return at;
}

int removeNodes(CDskTbl& table, uint16_t first, uint16_t count) {
  NodeArray a(table);
  if (count == 0 || !a.has(first) || static_cast<int>(first) + count > a.count) return 0;
  for (uint16_t k = 0; k < count; ++k)
    if (!removeOneNode(table, first)) return 0;
  return 1;
}

int deleteRows(CDskTbl& table, uint16_t index, uint32_t elementSize, uint32_t first, uint32_t count) {
  const DskDescriptor* old = table.Descriptor(index);
  if (!old || !table.Present(index)) return 0;
  const uint32_t total = old->count();
  if (first >= total || count > total - first) return 0;
  const unsigned char* rows = table.Block(index);
  if (!rows || dskSize(old->block()) < static_cast<uint64_t>(total) * elementSize) return 0;
  CDskTbl fresh;
  fresh.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  if (!fresh.Set(index, total - count, elementSize, old->type())) return 0;
  DskDescriptor* made = fresh.Descriptor(index);
  made->SetFlags(old->flags());
  made->SetLayout(old->layout());
  if (unsigned char* out = fresh.Block(index)) {
    const size_t head = static_cast<size_t>(first) * elementSize;
    std::memcpy(out, rows, head);
    std::memcpy(out + head, rows + head + static_cast<size_t>(count) * elementSize,
                static_cast<size_t>(total - first - count) * elementSize);
  }
  return table.Swap(fresh, index);
}
