// Data-tree paths: the input's first line is a tree in the text format, each further
// line a path. has_child never creates a node; looking a plain path up (components that
// the text form carries as they are: not empty, no quotes, no blanks around them)
// creates what is missing and gives a node whose own path, looked up again from the
// root, leads back to that very node; and the language code's quoteComponent makes any
// text without quotes one component, below the node joinPath starts from (the child the
// lookup takes: one whose name occurs in the text, or the text itself).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datatree/lang/langtext.h"
#include "datatree/xnode.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& path, const std::string& detail) {
  std::fprintf(stderr, "%s: path \"%s\": %s\n", what, path.c_str(), detail.c_str());
  std::abort();
}

bool plain(const std::string& path) {
  if (path.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t dot = path.find('.', start);
    const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part.empty() || part.front() == ' ' || part.back() == ' ' || part.find_first_of("\"'\t\r") != std::string::npos)
      return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

int nodeCount(XNode node) {
  int n = 1;
  for (int i = 0; i < node.count(); ++i) n += nodeCount(node[i]);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t line = text.find('\n');
  XNode root;
  root.parse(text.substr(0, line).c_str());
  int lookups = 0;
  while (line != std::string::npos && ++lookups <= 16) {
    const size_t next = text.find('\n', line + 1);
    const std::string path = text.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1);
    line = next;
    if (path.find('\0') != std::string::npos) continue;

    const int before = nodeCount(root);
    root.has_child(path.c_str());
    if (nodeCount(root) != before) fail("has_child created a node", path, "");

    XNode found = root[path.c_str()];
    if (plain(path)) {
      found = "marked";
      // The node's own path from the root, looked up again, is the same node.
      const std::string own = found.path(0, 0) ? found.path(0, 0) : "";
      if (std::string(static_cast<const char*>(root[own.c_str()])) != "marked")
        fail("a node's own path leads elsewhere", path, own);
      found = "";
    }

    // The language code's path building: a quoted text is one step below its parent.
    if (path.find('"') != std::string::npos || path.find('\'') != std::string::npos) continue;
    const std::string quoted = quoteComponent(path);
    if (quoted.empty()) continue;
    XNode parent = root["Q"];
    XNode child = root[joinPath("Q", quoted).c_str()];
    const std::string name = child.name(-1) ? child.name(-1) : "";
    // The lookup takes a child whose name occurs inside the text before an exact one.
    if (child.level() != parent.level() + 1 || quoted.find(name) == std::string::npos)
      fail("a quoted text is not one component", path, name);
  }
  return 0;
}
