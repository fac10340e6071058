// "lvtool scene": dispatch to the scene subcommands, and "layout", which prints the size
// of every packed scene record and the offset and width of each of its fields.
#include "scene_cmd.h"

#include <cstdio>
#include <map>
#include <string>

#include "scene/recordlayout.h"

namespace lvtool {
namespace {
struct Entry {
  std::string usage;
  CommandMain main;
};

std::map<std::string, Entry>& subcommands() {
  static std::map<std::string, Entry> entries;
  return entries;
}

int sceneUsage() {
  std::fprintf(stderr, "usage: lvtool scene <subcommand> ...\n");
  for (const auto& [name, entry] : subcommands())
    std::fprintf(stderr, "  lvtool scene %s %s\n", name.c_str(), entry.usage.c_str());
  return 2;
}

int sceneMain(const Args& args) {
  if (args.empty()) return sceneUsage();
  auto it = subcommands().find(args[0]);
  if (it == subcommands().end()) return sceneUsage();
  return it->second.main(Args(args.begin() + 1, args.end()));
}

// One line per record ("node 114"), then one indented line per field ("  parent 46 2").
int layoutMain(const Args& args) {
  if (!args.empty()) return fail("scene layout takes no arguments");
  for (const RecordLayout& record : recordLayouts()) {
    std::printf("%s %zu\n", record.name, record.size);
    for (const FieldLayout& field : record.fields) std::printf("  %s %zu %zu\n", field.name, field.offset, field.width);
  }
  return 0;
}

const Command sceneCommand("scene", "<subcommand> ... (lvtool scene for the list)", &sceneMain);
const SceneSubcommand layoutCommand("layout", "(record sizes and field offsets)", &layoutMain);
}  // namespace

SceneSubcommand::SceneSubcommand(const char* name, const char* usage, CommandMain main) {
  subcommands()[name] = {usage, main};
}

}  // namespace lvtool
