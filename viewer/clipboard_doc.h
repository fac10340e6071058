#pragma once
// The clipboard as the document's edit commands use it: a scene's chunk bytes under the
// format "Vantor 3D data". The system's clipboard is the default; tests give their own.
#include <cstddef>
#include <cstdint>
#include <vector>

class SceneClipboard {
 public:
  virtual ~SceneClipboard() = default;
  // False when there is no clipboard to open.
  virtual bool open() = 0;
  virtual void close() {}
  // The clipboard is not emptied first: the scene joins what else it offers.
  virtual bool put(const uint8_t* data, size_t length) = 0;
  virtual bool present() = 0;
  virtual bool get(std::vector<uint8_t>& bytes) = 0;
};

// The desktop's clipboard (none without a display).
SceneClipboard& systemClipboard();
