// lvtool image: the image library from the command line.
//   lvtool image info FILE [--frame N]
//       format=JPEG width=W height=H bpp=N dpi=D exif=yes|no app1=BYTES [frames=F for movies]
//   lvtool image convert IN OUT [--quality Q] [--dpi D] [--bpp N] [--size WxH] [--frame N]
//       loads IN (frame N of a movie), converts when --bpp or --size is given (box
//       averaging when shrinking), saves by OUT's name.
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "filelib/image.h"
#include "filelib/vfile.h"

namespace {

const char* typeName(int32_t type) {
  static const char* const names[] = {"unknown", "TIFF", "GIF", "BMP", "JPEG", "TGA", "AVI", "HTML", "VIDEO", "TWAIN"};
  return type >= 0 && type <= kImageTwain ? names[type] : "unknown";
}

bool parseInt(const std::string& text, int& value) {
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || parsed < 0 || parsed > 1000000) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  return x != std::string::npos && parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) &&
         width > 0 && height > 0;
}

// Frame 0 is what Load reads; another frame is read through the codec.
bool readFrame(CImage& image, int frame) {
  return frame == 0 || (image.codec && image.codec->ReadFrame(frame));
}

int info(const std::string& path, int frame) {
  CVFile file;
  if (!file.Open(path, CVFile::modeRead)) return lvtool::fail("cannot open " + path);
  int32_t type = CImage::TypeFromContent(file);
  CImage image;
  if (!image.Load(file) || !readFrame(image, frame)) return lvtool::fail("cannot read " + path + " as an image");
  unsigned app1 = image.extra ? static_cast<unsigned>(image.extra[0] << 8 | image.extra[1]) : 0;
  bool exif = app1 >= 8 && std::memcmp(image.extra + 2, "Exif\0\0", 6) == 0;
  char dpi[32];
  std::snprintf(dpi, sizeof dpi, "%g", static_cast<double>(image.resolution));
  std::printf("format=%s width=%d height=%d bpp=%d dpi=%s exif=%s app1=%u", typeName(type), image.width,
              image.height, image.bytesPerPixel, dpi, exif ? "yes" : "no", app1);
  if (type == kImageAvi) std::printf(" frames=%d", image.frameCount);
  std::printf("\n");
  image.Reset();
  return 0;
}

struct ConvertOptions {
  int quality = -1, dpi = -1, bpp = 0, width = 0, height = 0, frame = 0;
};

bool parseOptions(const lvtool::Args& args, size_t from, ConvertOptions& options) {
  for (size_t i = from; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return false;
    const std::string &name = args[i], &value = args[i + 1];
    bool ok = name == "--quality"  ? parseInt(value, options.quality) && options.quality <= 100
              : name == "--dpi"    ? parseInt(value, options.dpi)
              : name == "--bpp"    ? parseInt(value, options.bpp) && options.bpp >= 1 && options.bpp <= 4
              : name == "--size"   ? parseSize(value, options.width, options.height)
              : name == "--frame"  ? parseInt(value, options.frame)
                                   : false;
    if (!ok) return false;
  }
  return true;
}

int convert(const lvtool::Args& args) {
  ConvertOptions options;
  if (args.size() < 3 || !parseOptions(args, 3, options))
    return lvtool::fail("usage: image convert IN OUT [--quality Q] [--dpi D] [--bpp N] [--size WxH] [--frame N]");
  CImage source;
  if (!source.Load(args[1]) || !readFrame(source, options.frame))
    return lvtool::fail("cannot read " + args[1] + " as an image");
  CImage converted;
  CImage* output = &source;
  if (options.bpp || options.width) {
    converted.bytesPerPixel = options.bpp;
    converted.width = options.width;
    converted.height = options.height;
    converted.resolution = source.resolution;
    converted.quality = source.quality;
    if (!converted.Convert(source, kConvertBoxAverage)) return lvtool::fail("cannot convert " + args[1]);
    output = &converted;
  }
  if (options.quality >= 0) output->quality = options.quality;
  if (options.dpi >= 0) output->resolution = static_cast<float>(options.dpi);
  if (!output->Save(args[2])) return lvtool::fail("cannot write " + args[2]);
  return 0;
}

int imageMain(const lvtool::Args& args) {
  if (args.size() == 2 && args[0] == "info") return info(args[1], 0);
  int frame = 0;
  if (args.size() == 4 && args[0] == "info" && args[2] == "--frame" && parseInt(args[3], frame))
    return info(args[1], frame);
  if (!args.empty() && args[0] == "convert") return convert(args);
  return lvtool::fail("usage: image info FILE | image convert IN OUT [options]");
}

const lvtool::Command registration("image",
                                   "info FILE [--frame N] | convert IN OUT [--quality Q] [--dpi D] [--bpp N] "
                                   "[--size WxH] [--frame N]",
                                   &imageMain);

}  // namespace
