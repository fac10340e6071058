// Truncated and corrupted files of every format fail or decode to a consistent image,
// never touching memory they do not own (this test also runs under ASan and UBSan).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include <jpeglib.h>

#include "filelib/tests/codec_formats.h"
#include "filelib/tests/codec_memory_stream.h"

namespace lvcodec::test {
namespace {

// Decodes with both entry points; a decoded image must be as large as it says.
void decodeBoth(const FormatCodec& codec, const std::vector<uint8_t>& bytes) {
  {
    // The stream is separate so that read below starts at the first byte wherever readInfo stops.
    // The result is ignored, because a damaged file may fail or pass here.
    MemoryStream in(bytes);
    DecodedImage info;
    codec.readInfo(in, info);
  }
  MemoryStream in(bytes);
  DecodedImage image;
  // Refusing the bytes is a good outcome; only a decoder that reports success has to deliver a
  // consistent image.
  if (!codec.read(in, image)) return;
  // The cast comes first so that the product is taken in size_t and a huge declared size cannot
  // overflow int.
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * image.bytesPerPixel);
  // 768 bytes are 256 colours of three bytes.
  ASSERT_TRUE(image.palette.empty() || image.palette.size() == 768);
}

void decodeAllFrames(const std::vector<uint8_t>& bytes) {
  MemoryStream in(bytes);
  AviReader reader;
  if (!reader.open(in)) return;
  // A frame that fails does not end the loop: later frames are still tried, since damage to one
  // chunk may leave the others readable.
  for (int n = 0; n < reader.frameCount(); ++n) {
    DecodedImage frame;
    if (reader.readFrame(n, frame)) {
      ASSERT_EQ(frame.pixels.size(), static_cast<size_t>(frame.width) * frame.height * frame.bytesPerPixel);
    }
  }
}

struct Sample {
  const char* format;
  int bpp;
  bool palette;
  int quality;
  int frames;
};

std::vector<uint8_t> writtenSample(const Sample& s) {
  // The frames of a movie lie one below the other in a single buffer, so three frames make 33
  // rows. The odd width makes BMP rows need padding: 23 * 3 = 69 bytes are stored as 72.
  const int width = 23, height = 11 * s.frames;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * s.bpp);
  // Each seventh byte breaks the stretches of equal bytes, so run-length coders meet both short
  // runs and single values.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i % 7 == 0) ? i * 13 : i / 40);
  std::vector<uint8_t> palette(768, 77);
  // The view takes bare pointers into both vectors, which have to live until write returns.
  ImageView view{s.bpp, width, height, 96, s.quality, s.frames, s.palette ? palette.data() : nullptr, pixels.data()};
  MemoryStream out;
  EXPECT_TRUE(formatCodec(s.format).write(out, view));
  return out.bytes();
}

const Sample kSamples[] = {
    {"tga", 1, true, 100, 1}, {"tga", 3, false, 100, 1}, {"tga", 4, false, 100, 1}, {"bmp", 1, true, 100, 1},
    {"bmp", 3, false, 100, 1}, {"gif", 1, true, 100, 1}, {"tif", 1, true, 100, 1}, {"tif", 3, false, 75, 1},
    {"tif", 4, false, 100, 1}, {"avi", 3, false, 100, 3}, {"avi", 1, true, 100, 2}, {"avi", 2, false, 100, 2},
};

TEST(Robustness, TruncatedFilesOfEveryFormat) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(std::string(s.format) + " " + std::to_string(s.bpp));
    const std::vector<uint8_t> whole = writtenSample(s);
    // Spreads the cuts over the file: 1000 bytes give a step of 2 and 500 cuts, while files under
    // 800 bytes are cut at each length. The first cut is the empty file; the whole file is not
    // among them.
    const size_t step = std::max<size_t>(1, whole.size() / 400);
    for (size_t n = 0; n < whole.size(); n += step) {
      const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
      decodeBoth(formatCodec(s.format), cut);
      if (std::string(s.format) == "avi") decodeAllFrames(cut);
    }
  }
}

TEST(Robustness, CorruptedFilesOfEveryFormat) {
  // One generator serves all the samples in turn, so adding or moving a sample changes the damage
  // done to those after it.
  std::mt19937 random(2024);
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(std::string(s.format) + " " + std::to_string(s.bpp));
    const std::vector<uint8_t> whole = writtenSample(s);
    for (int round = 0; round < 400; ++round) {
      std::vector<uint8_t> bad = whole;
      // Mostly the headers, where sizes, counts and offsets live.
      const size_t span = round % 2 ? bad.size() : std::min<size_t>(bad.size(), 300);
      // One to four bytes are hit, by round number; the same place may be drawn twice.
      for (int k = 0, flips = 1 + round % 4; k < flips; ++k) {
        const size_t at = random() % span;
        // Each third round writes 0xFF, which turns size and count fields into very large or
        // negative numbers.
        bad[at] = round % 3 == 0 ? 0xFF : static_cast<uint8_t>(random());
      }
      decodeBoth(formatCodec(s.format), bad);
      if (std::string(s.format) == "avi") decodeAllFrames(bad);
    }
  }
}

// A 16 x 8 JPEG of a gradient, coded by libjpeg.
std::vector<uint8_t> smallJpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler has to be in place before the create call, which already reports through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  // With a null pointer and size 0 libjpeg allocates the output with malloc and leaves it to the
  // caller to free.
  jpeg_mem_dest(&info, &data, &size);
  info.image_width = 16;
  info.image_height = 8;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so it is set before this call.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(16 * 3);
  while (info.next_scanline < info.image_height) {
    // Values past 255 wrap: the last byte of row 7 is 235 + 210 = 445, stored as 189.
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 5 + info.next_scanline * 30);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The pointer and size are final only after jpeg_finish_compress, as the buffer may move while
  // it grows.
  std::vector<uint8_t> jpeg(data, data + size);
  jpeg_destroy_compress(&info);
  std::free(data);
  return jpeg;
}

// A Motion JPEG movie of two frames: headers as an uncompressed movie of the same size
// has them, with the compression "MJPG", and the JPEG as each frame.
std::vector<uint8_t> mjpegMovie(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> pixels(16 * 8 * 3, 0);
  MemoryStream out;
  AviWriter writer;
  EXPECT_TRUE(writer.begin(out, 16, 8, 3, nullptr));
  EXPECT_TRUE(writer.finish());
  std::vector<uint8_t> movie = out.bytes();
  movie.resize(movie.size() - 8);  // without the empty index
  const auto format = std::search(movie.begin(), movie.end(), std::begin("strf"), std::end("strf") - 1);
  // Skips the chunk's id and size (8 bytes) and the 16 bytes before the compression field of the
  // bitmap header. 'M' goes in the lowest byte, so the file reads MJPG.
  putLe32(&*format + 8 + 16, 'M' | 'J' << 8 | 'P' << 16 | 'G' << 24);
  for (int frame = 0; frame < 2; ++frame) {
    movie.insert(movie.end(), {'0', '0', 'd', 'c'});
    appendLe32(movie, static_cast<uint32_t>(jpeg.size()));
    movie.insert(movie.end(), jpeg.begin(), jpeg.end());
    // RIFF chunks start at even offsets; the padding byte is not counted in the chunk's size.
    if (jpeg.size() & 1) movie.push_back(0);
  }
  // Searched only now, because the inserts above may have moved the vector's storage. The list
  // size sits just before the tag and counts the tag itself.
  const auto movi = std::search(movie.begin(), movie.end(), std::begin("movi"), std::end("movi") - 1);
  putLe32(&*movi - 4, static_cast<uint32_t>(movie.end() - movi));
  // The RIFF size leaves out its own 8-byte header.
  putLe32(&movie[4], static_cast<uint32_t>(movie.size() - 8));
  return movie;
}

TEST(Robustness, MotionJpegMoviesDecodeAndSurviveDamage) {
  const std::vector<uint8_t> movie = mjpegMovie(smallJpeg());
  {
    MemoryStream in(movie);
    AviReader reader;
    ASSERT_TRUE(reader.open(in));
    ASSERT_EQ(reader.frameCount(), 2);
    DecodedImage frame;
    // Asking for the second frame first makes the reader get past the first one without an index
    // to help it.
    ASSERT_TRUE(reader.readFrame(1, frame));
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 8);
    EXPECT_EQ(frame.bytesPerPixel, 3);
    EXPECT_NEAR(frame.pixels[3 * 16 * 7 + 1], 5 * 1 + 7 * 30, 12);  // green of (0, 7)
  }
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bad = movie;
    // Each fifth round also cuts the movie, possibly to nothing, which is why the loop below
    // checks for empty before taking the remainder.
    if (round % 5 == 0) bad.resize(random() % bad.size());
    for (int k = 0; k < 1 + round % 3; ++k) {
      if (bad.empty()) break;
      bad[random() % bad.size()] = static_cast<uint8_t>(random());
    }
    decodeAllFrames(bad);
  }
}

// gdk-pixbuf's broken and randomly modified files: whatever they decode to is
// consistent (which of them must fail is checked with the foreign files).
TEST(Robustness, GdkPixbufBrokenFiles) {
  const std::filesystem::path root = "/usr/libexec/installed-tests/gdk-pixbuf/test-images";
  if (!std::filesystem::exists(root)) GTEST_SKIP() << "gdk-pixbuf-tests is not installed";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    if (ext.size() < 4) continue;
    // Three letters are enough to choose the codec and turn "tiff" into "tif".
    ext = ext.substr(1, 3);
    if (ext != "tga" && ext != "bmp" && ext != "gif" && ext != "tif") continue;
    SCOPED_TRACE(entry.path().string());
    decodeBoth(formatCodec(ext), readWhole(entry.path()));
    ++files;
  }
  // Keeps the test from passing on a folder where hardly any file was found.
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace lvcodec::test
