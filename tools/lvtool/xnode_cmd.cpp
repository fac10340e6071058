// lvtool xnode: the data tree's text format from the command line.
//   lvtool xnode dump FILE       prints the canonical text of the file
//   lvtool xnode get FILE PATH   prints the value at PATH (program lookup rules)
#include <cstdio>
#include <cstring>

#include "command.h"
#include "datatree/xnode.h"

namespace {

int xnodeMain(const lvtool::Args& args) {
  if (args.size() < 2) return lvtool::fail("usage: xnode dump FILE | xnode get FILE PATH");
  const std::string& action = args[0];
  XNode root;
  if (!root.load(args[1].c_str())) return lvtool::fail("cannot read " + args[1]);
  if (action == "dump" && args.size() == 2) {
    const char* text = root.dump();
    std::fwrite(text, 1, std::strlen(text), stdout);
    return 0;
  }
  if (action == "get" && args.size() == 3) {
    XNode node = root[args[2].c_str()];
    std::printf("%s\n", static_cast<const char*>(node));
    return 0;
  }
  return lvtool::fail("usage: xnode dump FILE | xnode get FILE PATH");
}

const lvtool::Command registration("xnode", "dump FILE | get FILE PATH", &xnodeMain);

}  // namespace
