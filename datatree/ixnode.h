#pragma once
// The node behind XNode handles. Only the module's own code sees its fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IXNode {
 public:
  IXNode() = default;
  IXNode(const IXNode&) = delete;
  IXNode& operator=(const IXNode&) = delete;

  std::string path;  // full dotted path, recomputed whenever reached through the parent
  std::string name;
  std::string value;
  IXNode* parent = nullptr;
  std::vector<IXNode*> children;  // sorted by name, byte-wise
  int32_t refs = 1;               // the creation reference belongs to the parent (or the first handle)
};

namespace xnode {

// How a child is looked up by name. The program's lookups take the first child, in
// name order, whose name occurs inside the looked-up text (the language data relies on
// it); the parser creates and assigns by exact name so that "Save" and "Save As" stay
// two keys.
enum class ChildMatch { SubstringFirst, Exact };

// The child found for name, or null and the position where a child of that name belongs.
struct ChildSlot {
  IXNode* found;
  std::size_t position;
};

ChildSlot findChild(const IXNode& node, std::string_view name, ChildMatch match);
// The child found for name, or a new empty child inserted at its place.
IXNode* findOrInsertChild(IXNode& node, std::string_view name, ChildMatch match);
// Sets child's path from its parent's.
void recomputePath(IXNode& child);

void addRef(IXNode& node);
// Drops one reference; the last one releases the children (survivors become roots),
// removes the node from its parent and frees it.
void release(IXNode* node);
// Releases all children and takes the node out of its parent, dropping the parent's reference.
void destroy(IXNode& node);

// The names from the root's child down to the node; a root stands for itself.
std::vector<const std::string*> components(const IXNode& node);

}  // namespace xnode
