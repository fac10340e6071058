// lvtool render frame SCENE OUT.png [--size WxH] [--camera N] [--frame F] [--keys KEYS]:
// loads the scene as the program does, binds the render engine module and creates it
// windowed on a headless view window of WxH (640x480 by default), presses the engine's
// option keys (each letter of KEYS, in order), fills group 0 as the view's scene port
// does, draws one frame through camera N (the scene's current camera by default) at
// frame F (the scene's current frame by default) through the view's 3D port and its
// scene stream, puts it on the view window (in full screen, which an unusable desktop
// depth forces, the main window) and writes what the window shows as a PNG file. A
// failure prints the engine's text and exits non-zero.
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "render_engine.h"
#include "render_png.h"
#include "render_scene.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "scene_load.h"

namespace {

constexpr const char* kUsage = "SCENE OUT.png [--size WxH] [--camera N] [--frame F] [--keys KEYS]";

struct FrameOptions {
  std::string scene, output, keys;
  int width = 640, height = 480;
  long camera = -1;
  double frame = NAN;
};

bool parseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

bool parseKeys(const std::string& text, std::string& keys) {
  keys.clear();
  for (unsigned char c : text) {
    if (!std::isalpha(c)) return false;
    keys += static_cast<char>(std::toupper(c));
  }
  return true;
}

// The error message, or "" when the arguments are sound.
std::string parseArgs(const lvtool::Args& args, FrameOptions& o) {
  if (args.size() < 2) return std::string("usage: lvtool render frame ") + kUsage;
  o.scene = args[0];
  o.output = args[1];
  return lvtool::parseOptions(args, 2, [&o](const std::string& option, const std::string& value) {
    double number = 0;
    bool sound = false;
    if (option == "--size") sound = lvtool::parseViewSize(value, o.width, o.height);
    else if (option == "--camera") sound = parseNumber(value, number) && number >= 0 && number < 65535 && number == std::floor(number);
    else if (option == "--frame") sound = parseNumber(value, o.frame);
    else if (option == "--keys") sound = parseKeys(value, o.keys);
    else return lvtool::OptionAnswer::Unknown;
    if (sound && option == "--camera") o.camera = static_cast<long>(number);
    return sound ? lvtool::OptionAnswer::Sound : lvtool::OptionAnswer::Bad;
  });
}

// Camera and frame choices go into the table, where the scene port reads them.
std::string applyChoices(CDskTbl& table, const FrameOptions& o) {
  if (o.camera >= 0) {
    if (o.camera >= slotCount<camera>(table, kSlotCameras)) return "no camera " + std::to_string(o.camera) + " in " + o.scene;
    ViewState view = table.viewState();
    view.SetCurrentCamera(static_cast<uint16_t>(o.camera));
    table.SetViewState(view);
  }
  if (!std::isnan(o.frame)) {
    FrameRange* range = table.SlotRecords<FrameRange>(kSlotFrameRange);
    if (!range) return o.scene + " has no frame range";
    range->SetCurrent(static_cast<float>(o.frame));
  }
  return "";
}

void pressKeys(IRender& engine, const std::string& keys) {
  for (char key : keys) {
    MSG message{};
    message.message = lv::WM_KEYDOWN;
    message.wParam = static_cast<uintptr_t>(key);
    engine.systemMessage(&message);
  }
}

int frameMain(const lvtool::Args& args) {
  FrameOptions options;
  if (std::string error = parseArgs(args, options); !error.empty()) return lvtool::fail("render frame: " + error);
  SceneSession session;
  CDskTbl* table = session.load(options.scene);
  if (!table) return lvtool::fail("render frame: cannot load " + options.scene);
  if (std::string error = applyChoices(*table, options); !error.empty()) return lvtool::fail("render frame: " + error);
  lvtool::BoundEngine bound(&session.bus);
  if (std::string error = bound.bind(); !error.empty()) return lvtool::fail("render frame: " + error);
  if (int32_t r = bound.create(options.width, options.height))
    return lvtool::fail("render frame: " + bound.failure("Create failed", r));
  pressKeys(*bound.engine, options.keys);
  lvtool::ScenePort port(bound, options.width, options.height);
  if (ErrorStatus status = port.init(*table); status.code) return lvtool::fail("render frame: " + status.text);
  if (std::string error = port.drawFrame(); !error.empty()) return lvtool::fail("render frame: " + error);
  std::string error;
  if (!lvtool::writeFramePng(port.shownWindow(), options.output, error)) return lvtool::fail("render frame: " + error);
  return 0;
}

const lvtool::RenderSubcommand frameCommand("frame", kUsage, &frameMain);

}  // namespace
