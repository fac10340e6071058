#pragma once
// Format dispatch: which codec handles a type, and how the image layer gives it its
// stream. The codec list lives in imageformats.cpp.
#include <cstdint>

class CImage;
class CImageCodec;

enum class StreamUse {
  ByContent,  // opened for reading and typed by its first bytes; opened for saving
  ByPath,     // handed over unopened for reading (the codec opens it); opened for saving
  PathOnly,   // handed over unopened both ways: the image layer never opens it
  None,       // no stream at all
};

struct ImageFormat {
  int32_t type;
  StreamUse streamUse;
  CImageCodec* (*make)(CImage& image);
};

// Null when the type has no codec.
const ImageFormat* FindImageFormat(int32_t type);
