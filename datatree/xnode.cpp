// The handle operations of XNode.
#include "datatree/xnode.h"

#include <algorithm>
#include <string>

#include "datatree/ixnode.h"
#include "datatree/result_text.h"
#include "datatree/xnode_path.h"

using xnode::ChildMatch;

XNode::XNode() : node_(new IXNode) {}

XNode::XNode(IXNode* node) : node_(node ? node : new IXNode) {
  if (node) xnode::addRef(*node);
}

XNode::XNode(const XNode& other) : node_(other.node_) { xnode::addRef(*node_); }

XNode::~XNode() { xnode::release(node_); }

XNode& XNode::operator=(const char* value) {
  node_->value = value ? value : "";
  return *this;
}

XNode& XNode::operator=(const XNode& other) {
  if (node_ == other.node_) return *this;
  xnode::addRef(*other.node_);
  xnode::release(node_);
  node_ = other.node_;
  return *this;
}

XNode XNode::operator[](const char* path) {
  if (!path) return *this;
  return XNode(xnode::lookupPath(node_, path, ChildMatch::SubstringFirst));
}

XNode XNode::operator[](int index) {
  if (index < 0 || index >= count()) return *this;
  IXNode* child = node_->children[static_cast<std::size_t>(index)];
  xnode::recomputePath(*child);
  return XNode(child);
}

XNode::operator const char*() { return node_->value.c_str(); }

int XNode::count() { return static_cast<int>(node_->children.size()); }

void XNode::destroy() { xnode::destroy(*node_); }

int XNode::has_child(const char* name) {
  if (!name) return 0;
  return xnode::findChild(*node_, name, ChildMatch::SubstringFirst).found ? 1 : 0;
}

int XNode::level() {
  int ancestors = 0;
  for (const IXNode* at = node_->parent; at; at = at->parent) ++ancestors;
  return ancestors <= 1 ? 0 : ancestors - 1;
}

const char* XNode::name(int index) {
  if (!node_->parent) return xnode::setResultText(node_->name);  // a root stands for itself
  return path(index, 1);
}

const char* XNode::path(int from, int count) {
  std::vector<const std::string*> names = xnode::components(*node_);
  const long total = static_cast<long>(names.size());
  long first = from >= 0 ? from : total + from;
  long last = count <= 0 ? total : first + count;
  first = std::max(first, 0L);
  last = std::min(last, total);
  std::string text;
  for (long i = first; i < last; ++i) {
    if (i > first) text += '.';
    text += *names[static_cast<std::size_t>(i)];
  }
  return xnode::setResultText(std::move(text));
}
