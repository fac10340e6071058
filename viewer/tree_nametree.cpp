/*
 * A tree linked by first child and next sibling, in which a node's size also decides whether it
 * owns its data. Deleting a node removes its whole subtree and closes the gap in its parent's
 * chain.
 */
#include "viewer/tree_nametree.h"

#include <utility>
#include <vector>

NameTree::NameTree(std::string name, void* data, int32_t size) : name_(std::move(name)), data_(data), size_(size) {}

NameTree::~NameTree() {
  // Each child unlinks itself from this node as it goes, so the first child moves on.
  while (child_) delete child_;
  if (parent_) {
    if (parent_->child_ == this) {
      parent_->child_ = next_;
    } else {
      NameTree* previous = parent_->child_;
      while (previous && previous->next_ != this) previous = previous->next_;
      if (previous) previous->next_ = next_;
    }
  }
  freeData();
}

void NameTree::freeData() {
  if (size_ != 0) delete[] static_cast<uint8_t*>(data_);
  data_ = nullptr;
  size_ = 0;
}

// The child must not hang under another parent: its links are overwritten here, but the old chain
// would still point to it.
void NameTree::AddChild(NameTree* child) {
  child->parent_ = this;
  child->next_ = nullptr;
  if (!child_) {
    child_ = child;
    return;
  }
  NameTree* last = child_;
  while (last->next_) last = last->next_;
  last->next_ = child;
}

NameTree* NameTree::FindChild(const std::string& name) const {
  for (NameTree* c = child_; c; c = c->next_)
    if (c->name_ == name) return c;
  return nullptr;
}

NameTree* NameTree::FindData(const void* data) const {
  // Pre-order without recursion: the stack holds the siblings still to visit.
  std::vector<NameTree*> pending;
  if (child_) pending.push_back(child_);
  while (!pending.empty()) {
    NameTree* n = pending.back();
    pending.pop_back();
    if (n->data_ == data) return n;
    // The sibling goes in first so that the child is popped first, which gives depth-first order.
    if (n->next_) pending.push_back(n->next_);
    if (n->child_) pending.push_back(n->child_);
  }
  return nullptr;
}

NameTree* NameTree::NewPayload(int32_t n) { return new NameTree("", new uint8_t[static_cast<size_t>(n)](), n); }

void NameTree::ResizePayload(int32_t n) {
  // With an equal size the old bytes stay; otherwise they are lost and the new buffer starts
  // zeroed, so earlier pointers from bytes() become invalid.
  if (size_ == n && data_) return;
  freeData();
  data_ = new uint8_t[static_cast<size_t>(n)]();
  size_ = n;
}
