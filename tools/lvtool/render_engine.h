#pragma once
// "lvtool render <subcommand> ...": the subcommands that drive the render engine module,
// each in its own file, registered here at static initialisation:
//   static lvtool::RenderSubcommand reg("info", "[--size WxH]", &infoMain);
// BoundEngine binds the module as the program does: QXRrend.dlr by absolute path from
// the program folder, its engine added to a bus as "RENDER", and undone in the
// program's order (Destroy, off the bus, unload).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bus.h"
#include "command.h"
#include "irender.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/dynlib.h"

namespace lvtool {

struct RenderSubcommand {
  RenderSubcommand(const char* name, const char* usage, CommandMain main);
};

// "WxH", each side from 1 to 16384.
bool parseViewSize(const std::string& text, int& width, int& height);

// Options "--name value" from args[first] on: take(option, value) answers "sound",
// "unknown" or false; the error message, or "" when every option is sound.
enum class OptionAnswer { Sound, Bad, Unknown };
std::string parseOptions(const Args& args, size_t first,
                         const std::function<OptionAnswer(const std::string& option, const std::string& value)>& take);

class BoundEngine {
 public:
  // The engine joins the given bus (the program's one), or a bus of its own; a given bus
  // must outlive this object.
  explicit BoundEngine(QXRManager* sharedBus = nullptr) : bus(sharedBus ? *sharedBus : ownBus_) {}
  ~BoundEngine();
  BoundEngine(const BoundEngine&) = delete;
  BoundEngine& operator=(const BoundEngine&) = delete;

  // Loads the module and registers its engine; the failure's text, or "".
  std::string bind();
  // Creates the engine windowed on headless main and view windows (the view width x
  // height); the engine's result.
  int32_t create(int width, int height);
  // "<what> (0x<code>): <the engine's last text>"
  std::string failure(const std::string& what, int32_t code);

  lv::LibraryHandle library = nullptr;
  IRenderDesc* desc = nullptr;
  IRender* engine = nullptr;
  std::unique_ptr<lv::HeadlessWindow> mainWindow, viewWindow;
  QXRManager& bus;

 private:
  QXRManager ownBus_;
};

}  // namespace lvtool
