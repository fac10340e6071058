#include <cstdio>
#include <map>
#include <string>

#include "command.h"

namespace lvtool {
namespace {
struct Entry {
  std::string usage;
  CommandMain main;
};
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> commands;
  return commands;
}
}  // namespace

Command::Command(const char* name, const char* usage, CommandMain main) { registry()[name] = {usage, main}; }

int fail(const std::string& message) {
  std::fprintf(stderr, "lvtool: %s\n", message.c_str());
  return 1;
}
}  // namespace lvtool

static int usage() {
  std::fprintf(stderr, "usage: lvtool <command> ...\n");
  for (const auto& [name, entry] : lvtool::registry())
    std::fprintf(stderr, "  lvtool %s %s\n", name.c_str(), entry.usage.c_str());
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  auto it = lvtool::registry().find(argv[1]);
  if (it == lvtool::registry().end()) return usage();
  lvtool::Args args(argv + 2, argv + argc);
  return it->second.main(args);
}
