#include "datatree/xnode_path.h"

namespace xnode {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

IXNode* topmost(IXNode* node) {
  while (node->parent) node = node->parent;
  return node;
}

}  // namespace

PathStep nextPathStep(std::string_view& rest) {
  if (rest.empty()) return {PathStep::End, {}};
  std::size_t start = 0;
  while (start < rest.size() && isBlank(rest[start])) ++start;
  rest.remove_prefix(start);
  if (!rest.empty() && rest[0] == '.') {
    rest.remove_prefix(1);
    return {PathStep::Parent, {}};
  }
  if (!rest.empty() && rest[0] == ':') {
    rest.remove_prefix(1);
    return {PathStep::Top, {}};
  }
  std::size_t search = 0;
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    std::size_t close = rest.find(rest[0], 1);
    if (close != std::string_view::npos) search = close + 1;
  }
  std::size_t dot = rest.find('.', search);
  std::string_view name = rest.substr(0, dot);
  rest.remove_prefix(dot == std::string_view::npos ? rest.size() : dot + 1);
  return {PathStep::Child, name};
}

IXNode* lookupPath(IXNode* node, std::string_view path, ChildMatch match) {
  std::string_view rest = path;
  for (;;) {
    PathStep step = nextPathStep(rest);
    switch (step.kind) {
      case PathStep::End:
        return node;
      case PathStep::Parent:
        if (!node->parent) return node;
        node = node->parent;
        break;
      case PathStep::Top:
        node = topmost(node);
        break;
      case PathStep::Child:
        node = findOrInsertChild(*node, step.name, match);
        recomputePath(*node);
        break;
    }
  }
}

}  // namespace xnode
