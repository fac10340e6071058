// lvtool view frame SCENE OUT.png [--size WxH] [--frames N] [--play 1|-1]
//                  [--clock-step MS] [--script FILE] [--ini FILE]:
// the view's 3D port over a scene as the program shows it. The configuration FILE is
// read first (its "window" keys make port definitions); the scene is loaded through a
// bus with "FILE" and "ImpQXR" (".qxr", ".qxp", ".xql"; a ".3d" chunk file is read by
// the table itself); a C3DPort in slot 0 binds the render engine on a headless view of
// WxH (640x480), and N frames (1) are drawn with the play state given (0), the clock
// starting at 1000 ms and advancing MS (40) after each frame. The script's messages go
// through the bus between frames: its parts, separated by lines holding only "---", are
// delivered before frames 1, 2, ... in turn, and one idle cycle of the bus runs before
// every frame. The last presented frame is written as a
// PNG file; the tool prints the face count, the port's info line and the last text of
// the scene streams' error status. A failure prints the engine's or the scene's text and
// exits non-zero.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "command.h"
#include "core/config.h"
#include "core/config_ports.h"
#include "core/cycleclock.h"
#include "core/hostservices.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "render_engine.h"
#include "render_png.h"
#include "render_scene.h"
#include "scene/dsktbl.h"
#include "scene_load.h"
#include "viewer/scene.h"

namespace {

constexpr const char* kUsage =
    "frame SCENE OUT.png [--size WxH] [--frames N] [--play 1|-1] [--clock-step MS] [--script FILE] [--ini FILE]";

struct ViewOptions {
  std::string scene, output, script, ini;
  int width = 640, height = 480;
  long frames = 1, play = 0, clockStep = 40;
};

uint32_t toolNow = 1000;
uint32_t toolClock() { return toolNow; }

bool parseLong(const std::string& text, long low, long high, long& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || v < low || v > high) return false;
  value = v;
  return true;
}

std::string parseArgs(const lvtool::Args& args, ViewOptions& o) {
  if (args.size() < 2) return std::string("usage: lvtool view ") + kUsage;
  o.scene = args[0];
  o.output = args[1];
  return lvtool::parseOptions(args, 2, [&o](const std::string& option, const std::string& value) {
    bool sound = true;
    if (option == "--size") sound = lvtool::parseViewSize(value, o.width, o.height);
    else if (option == "--frames") sound = parseLong(value, 1, 100000, o.frames);
    else if (option == "--play") sound = parseLong(value, -1, 1, o.play);
    else if (option == "--clock-step") sound = parseLong(value, 0, 1000000, o.clockStep);
    else if (option == "--script") o.script = value;
    else if (option == "--ini") o.ini = value;
    else return lvtool::OptionAnswer::Unknown;
    return sound ? lvtool::OptionAnswer::Sound : lvtool::OptionAnswer::Bad;
  });
}

// The script's parts, one per frame gap.
bool readScriptParts(const std::string& path, std::vector<MessageList>& parts) {
  std::string text;
  if (!readTextFile(path, text)) return false;
  std::istringstream lines(text);
  std::string line, part;
  auto flush = [&] {
    parts.emplace_back(part.c_str());
    part.clear();
  };
  while (std::getline(lines, line)) {
    if (line == "---" || line == "---\r") flush();
    else part += line + "\n";
  }
  flush();
  return true;
}

// A ".3d" chunk file is read by the table itself; the other scene files by the bus.
CDskTbl* loadScene(SceneSession& session, const std::string& path, std::unique_ptr<CDskTbl>& own) {
  if (lv::toLower(lv::extensionOf(path)) != ".3d") return session.load(path);
  own = std::make_unique<CDskTbl>();
  return own->Load(path.c_str()) ? own.get() : nullptr;
}

// Scenes that arrive while the view shows one (a document loaded by a script) are kept
// until the end: the port stays bound to the table it was given, as the view's own
// document would keep it.
class KeptScenes : public lv::HostServices {
 public:
  void attachTable(uint32_t handle) override {
    held_.push_back(std::make_unique<BatchSceneHolder>());
    held_.back()->attachTable(handle);
  }

 private:
  std::vector<std::unique_ptr<BatchSceneHolder>> held_;
};

// The clock is the tool's own, so that playback and motion are reproducible.
struct ToolClock {
  ToolClock() {
    toolNow = 1000;
    cycleClock = static_cast<int32_t>(toolNow);
    lv::setClockForTest(&toolClock);
  }
  ~ToolClock() { lv::setClockForTest(nullptr); }
};

int viewFrame(const lvtool::Args& args) {
  ViewOptions o;
  if (std::string error = parseArgs(args, o); !error.empty()) return lvtool::fail("view frame: " + error);
  std::vector<MessageList> parts;
  if (!o.script.empty() && !readScriptParts(o.script, parts)) return lvtool::fail("view frame: cannot read " + o.script);
  ToolClock clock;
  // A document opens with no port definitions but those of its own files.
  portDefinitions().clear();
  if (!o.ini.empty() && !readConfiguration(o.ini.c_str(), nullptr, ConfigOrigin::Document))
    return lvtool::fail("view frame: cannot read " + o.ini);
  SceneSession session;
  std::unique_ptr<CDskTbl> own;
  CDskTbl* table = loadScene(session, o.scene, own);
  if (!table) return lvtool::fail("view frame: cannot load " + o.scene);
  lvtool::BoundEngine bound(&session.bus);
  if (std::string error = bound.bind(); !error.empty()) return lvtool::fail("view frame: " + error);
  if (int32_t r = bound.create(o.width, o.height)) return lvtool::fail("view frame: " + bound.failure("Create failed", r));
  lvtool::ScenePort view(bound, o.width, o.height);
  if (ErrorStatus status = view.init(*table); status.code) return lvtool::fail("view frame: " + status.text);
  KeptScenes kept;
  lv::setHostServices(&kept);
  playState = static_cast<int>(o.play);
  for (long frame = 0; frame < o.frames; ++frame) {
    cycleClock = static_cast<int32_t>(toolNow);
    if (frame < static_cast<long>(parts.size())) session.replay(parts[frame]);
    // One idle cycle of the run loop before each frame (a document being read replays
    // its records cycle by cycle).
    session.bus.handleCycle();
    session.deliver();
    if (std::string error = view.drawFrame(); !error.empty()) {
      playState = 0;
      lv::setHostServices(&session.scenes);
      return lvtool::fail("view frame: " + error);
    }
    toolNow += static_cast<uint32_t>(o.clockStep);
  }
  playState = 0;
  lv::setHostServices(&session.scenes);
  std::string error;
  if (!lvtool::writeFramePng(view.shownWindow(), o.output, error)) return lvtool::fail("view frame: " + error);
  std::string info;
  view.port.Info(info);
  std::printf("faces %d\ninfo %s\nerror %s\n", view.scene ? view.scene->faceCount() : 0, info.c_str(),
              sceneError.text.c_str());
  return 0;
}

lvtool::SubcommandTable& subcommands() {
  static lvtool::SubcommandTable table("view");
  return table;
}

int viewMain(const lvtool::Args& args) { return subcommands().dispatch(args); }

const lvtool::Command viewCommand("view", "frame SCENE OUT.png ... (lvtool view for the list)", &viewMain);
const bool registered = (subcommands().add("frame", kUsage, &viewFrame), true);

}  // namespace
