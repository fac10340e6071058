#pragma once
// NameTree: the tree of recorded bus paths. Each node is one path component; a child
// with the empty name is the payload node of its parent and owns the last payload
// delivered for that path. Path nodes carry the handle of their tree item as data and
// do not own it.
#include <cstdint>
#include <string>

class NameTree {
 public:
  // size 0: data is not owned (a path node); size > 0: data is a buffer of size bytes
  // allocated with new[] that the node frees.
  NameTree(std::string name, void* data, int32_t size);
  // Destroys the children first, in order, then unlinks itself from its previous
  // sibling and its parent, and frees its data when it owns it.
  ~NameTree();
  NameTree(const NameTree&) = delete;
  NameTree& operator=(const NameTree&) = delete;

  // Sets the child's parent and appends it after the last child.
  void AddChild(NameTree* child);
  // The first child whose name equals name exactly, or null.
  NameTree* FindChild(const std::string& name) const;
  // Depth first below this node (each child before its own descendants): the first
  // node whose data is data, or null.
  NameTree* FindData(const void* data) const;

  // A payload buffer of n bytes (n > 0); the node owns it from now on.
  static NameTree* NewPayload(int32_t n);
  // Replaces the owned buffer by one of n bytes (n > 0), unless it already has that size.
  void ResizePayload(int32_t n);

  const std::string& name() const { return name_; }
  NameTree* parent() const { return parent_; }
  NameTree* next() const { return next_; }
  NameTree* child() const { return child_; }
  void* data() const { return data_; }
  int32_t size() const { return size_; }
  const uint8_t* bytes() const { return static_cast<const uint8_t*>(data_); }
  uint8_t* bytes() { return static_cast<uint8_t*>(data_); }

 private:
  void freeData();

  std::string name_;
  NameTree* parent_ = nullptr;
  NameTree* next_ = nullptr;
  NameTree* child_ = nullptr;
  void* data_;
  int32_t size_;
};
