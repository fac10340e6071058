#include "render_engine.h"

#include <cstdio>

namespace lvtool {

namespace {
constexpr const char* kEngineFile = "QXRrend.dlr";

SubcommandTable& subcommands() {
  static SubcommandTable table("render");
  return table;
}

int renderMain(const Args& args) { return subcommands().dispatch(args); }

const Command renderCommand("render", "<subcommand> ... (lvtool render for the list)", &renderMain);
}  // namespace

RenderSubcommand::RenderSubcommand(const char* name, const char* usage, CommandMain main) {
  subcommands().add(name, usage, main);
}

bool parseViewSize(const std::string& text, int& width, int& height) {
  char tail = 0;
  int w = 0, h = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384)
    return false;
  width = w;
  height = h;
  return true;
}

std::string parseOptions(const Args& args, size_t first,
                         const std::function<OptionAnswer(const std::string&, const std::string&)>& take) {
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) return "missing value for " + option;
    const std::string& value = args[++i];
    switch (take(option, value)) {
      case OptionAnswer::Sound: break;
      case OptionAnswer::Unknown: return "unknown argument " + option;
      case OptionAnswer::Bad: return "bad value for " + option + ": " + value;
    }
  }
  return "";
}

BoundEngine::~BoundEngine() {
  if (engine) {
    engine->Destroy();
    bus.deleteStream(engine);
  }
  if (library) lv::freeLibrary(library);
}

std::string BoundEngine::bind() {
  library = lv::loadLibrary(kEngineFile);
  if (!library) return "cannot load " + lv::libraryPath(kEngineFile) + ": " + lv::lastLibraryError();
  auto entry = reinterpret_cast<GetRenderDescFn>(lv::getProcAddress(library, QXR_RENDER_ENTRY));
  if (!entry) return std::string(kEngineFile) + " has no " + QXR_RENDER_ENTRY;
  desc = entry();
  engine = desc ? desc->instance() : nullptr;
  if (!engine) return std::string(kEngineFile) + " offers no engine";
  if (bus.addStream("RENDER", engine, "DLR") < 0) {
    engine = nullptr;
    return "cannot add the engine to the bus";
  }
  return "";
}

int32_t BoundEngine::create(int width, int height) {
  mainWindow = std::make_unique<lv::HeadlessWindow>(1024, 768);
  viewWindow = std::make_unique<lv::HeadlessWindow>(width, height);
  return engine->Create(mainWindow->handle(), viewWindow->handle(), 0, 0, 0, 0);
}

std::string BoundEngine::failure(const std::string& what, int32_t code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(code));
  const std::string* text = engine ? engine->GetErrorText() : nullptr;
  return what + " (0x" + hex + "): " + (text ? *text : "");
}

}  // namespace lvtool
