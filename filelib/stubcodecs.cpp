#include "filelib/stubcodecs.h"

CImageCodec* newHtmlCodec(CImage& image) { return new CHtmlCodec(image); }
CImageCodec* newVideoCodec(CImage& image) { return new CVideoCodec(image); }
