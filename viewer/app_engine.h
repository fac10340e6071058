#pragma once
// The program's render engine: the loaded engine file, its IRender and optional IRender2
// and its display name, with the steps that bind it at start-up. One per program.
#include <cstdint>
#include <string>

#include "core/errorstatus.h"
#include "platform/dynlib.h"

class IRender;
class IRender2;

// The render engine's device layer can start (in place of the DirectDraw presence test).
bool deviceLayerStarts();

class RenderEngineBinding {
 public:
  RenderEngineBinding() = default;
  RenderEngineBinding(const RenderEngineBinding&) = delete;
  RenderEngineBinding& operator=(const RenderEngineBinding&) = delete;
  ~RenderEngineBinding() { release(); }

  // Loads the engine file and takes its engine (and its IRender2 when the second
  // descriptor's version is above 0x100). False, with nothing kept, when the file has no
  // usable descriptor or instance.
  bool load(const std::string& path);
  // Creates the device windowed on the frame and the view, with the saved full-screen
  // mode ("Fullscreen": Width, Height, BPP; 0 lets the engine choose) and, through the
  // second interface, the saved full-screen device ("Device"). On failure the
  // status holds "Render Creation failed\n" and the engine's text, and the engine is
  // destroyed and forgotten. On success the path becomes the saved engine.
  ErrorStatus create(uint32_t mainWindow, uint32_t viewWindow);
  // The same in a given full-screen mode (0 lets the engine choose) on the full-screen
  // device of that name (empty: the engine's choice).
  ErrorStatus create(uint32_t mainWindow, uint32_t viewWindow, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                     const std::string& device);
  // Exchanges everything with another binding (the engine switch adopts its candidate).
  void swap(RenderEngineBinding& other);
  // Destroys the engine and unloads its file.
  void release();

  IRender* engine() const { return engine_; }
  IRender2* engine2() const { return engine2_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

 private:
  lv::LibraryHandle module_ = nullptr;
  IRender* engine_ = nullptr;
  IRender2* engine2_ = nullptr;
  std::string name_;
  std::string path_;
};
