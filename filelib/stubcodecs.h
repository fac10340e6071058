#pragma once
// Codecs that let names pass through the image layer without reading or writing
// anything: CHtmlCodec for names ending in HTM, HTML or PPT, CVideoCodec for the name
// "VIDEO". Every operation is the base's, which fails.
#include "filelib/image.h"

class CHtmlCodec : public CImageCodec {
 public:
  explicit CHtmlCodec(CImage& image) : CImageCodec(image) {}
};

class CVideoCodec : public CImageCodec {
 public:
  explicit CVideoCodec(CImage& image) : CImageCodec(image) {}
};
