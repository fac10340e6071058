#include "filelib/avicodec.h"

#include <algorithm>
#include <cstdlib>

namespace lvcodec {
namespace {

constexpr uint32_t fourcc(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

constexpr uint32_t kRiff = fourcc("RIFF");
constexpr uint32_t kList = fourcc("LIST");
constexpr uint32_t kAvi = fourcc("AVI ");
constexpr uint32_t kAviExtended = fourcc("AVIX");
constexpr uint32_t kHeaderList = fourcc("hdrl");
constexpr uint32_t kStreamList = fourcc("strl");
constexpr uint32_t kStreamHeader = fourcc("strh");
constexpr uint32_t kStreamFormat = fourcc("strf");
constexpr uint32_t kMovieList = fourcc("movi");
constexpr uint32_t kRecordList = fourcc("rec ");
constexpr uint32_t kVideo = fourcc("vids");
constexpr uint32_t kMjpeg = fourcc("MJPG");
constexpr int kFramesPerSecond = 30;
constexpr int kBitmapHeaderSize = 40;

struct Chunk {
  uint32_t id = 0;
  uint32_t size = 0;
  int64_t data = 0;  // offset of the chunk's data
  int64_t next() const { return data + size + (size & 1); }
};

// Reads the chunk header at `at`; false when it does not fit before `end`. A list
// that runs past `end` (a file cut short) can instead be cut there, so that the
// frames before the cut stay readable.
bool readChunk(ByteStream& in, int64_t at, int64_t end, Chunk& c, bool cutAtEnd = false) {
  uint8_t b[8];
  if (at + 8 > end || !in.seekTo(at) || !in.readExact(b, 8)) return false;
  c.id = getLe32(b);
  c.size = getLe32(b + 4);
  c.data = at + 8;
  if (cutAtEnd && c.data + c.size > end) c.size = static_cast<uint32_t>(end - c.data);
  return c.data + c.size <= end;
}

bool readFourcc(ByteStream& in, int64_t at, uint32_t& value) {
  uint8_t b[4];
  if (!in.seekTo(at) || !in.readExact(b, 4)) return false;
  value = getLe32(b);
  return true;
}

// "00db" and "00dc" name the frames of stream 0.
int frameStream(uint32_t id) {
  const auto d0 = static_cast<int>(id & 0xFF) - '0', d1 = static_cast<int>((id >> 8) & 0xFF) - '0';
  const uint32_t kind = id >> 16;
  if (d0 < 0 || d0 > 9 || d1 < 0 || d1 > 9) return -1;
  if (kind != ('d' | 'b' << 8) && kind != ('d' | 'c' << 8)) return -1;
  return d0 * 10 + d1;
}

// Record 5-5-5 pixels keep red in bits 0-4, bitmaps keep blue there: the same swap
// converts either way.
uint16_t swapRedBlue555(uint16_t v) {
  return static_cast<uint16_t>((v & 0x1F) << 10 | (v & 0x3E0) | ((v >> 10) & 0x1F));
}

// One pixel between the record's order (red first) and the bitmap's (blue first); the
// swap is its own inverse, so reading and writing share it.
void swapPixelOrder(const uint8_t* s, uint8_t* d, int bpp) {
  switch (bpp) {
    case 1: d[0] = s[0]; break;
    case 2: putLe16(d, swapRedBlue555(getLe16(s))); break;
    default:
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      if (bpp == 4) d[3] = s[3];
  }
}

}  // namespace

bool AviReader::open(ByteStream& in) {
  in_ = &in;
  frames_.clear();
  videoStream_ = -1;
  const int64_t length = in.length();
  int64_t at = 0;
  Chunk riff;
  while (readChunk(in, at, length, riff, true) && riff.id == kRiff && riff.size >= 4) {
    uint32_t form;
    if (!readFourcc(in, riff.data, form) || (form != kAvi && form != kAviExtended)) break;
    Chunk c;
    for (int64_t p = riff.data + 4; readChunk(in, p, riff.data + riff.size, c, true); p = c.next()) {
      uint32_t listType;
      if (c.id != kList || c.size < 4 || !readFourcc(in, c.data, listType)) continue;
      if (listType == kHeaderList && form == kAvi && !readHeaderList(c.data + 4, c.data + c.size))
        return false;
      if (listType == kMovieList && videoStream_ >= 0) indexMovieList(c.data + 4, c.data + c.size);
    }
    at = riff.next();
  }
  return videoStream_ >= 0 && !frames_.empty();
}

bool AviReader::readHeaderList(int64_t start, int64_t end) {
  Chunk c;
  int streamIndex = 0;
  for (int64_t p = start; readChunk(*in_, p, end, c); p = c.next()) {
    uint32_t listType;
    if (c.id != kList || c.size < 4 || !readFourcc(*in_, c.data, listType) || listType != kStreamList)
      continue;
    if (videoStream_ < 0 && !readStreamList(c.data + 4, c.data + c.size, streamIndex)) return false;
    ++streamIndex;
  }
  return videoStream_ >= 0;
}

// Takes the stream when it is the first video stream; false for a video stream whose
// format cannot be decoded.
bool AviReader::readStreamList(int64_t start, int64_t end, int streamIndex) {
  Chunk header, format;
  uint32_t type = 0;
  if (!readChunk(*in_, start, end, header) || header.id != kStreamHeader || header.size < 4 ||
      !readFourcc(*in_, header.data, type) || type != kVideo)
    return true;
  if (!readChunk(*in_, header.next(), end, format) || format.id != kStreamFormat ||
      format.size < kBitmapHeaderSize)
    return false;
  std::vector<uint8_t> f(format.size);
  if (!in_->seekTo(format.data) || !in_->readExact(f.data(), format.size)) return false;
  const uint32_t headerSize = std::max<uint32_t>(getLe32(&f[0]), kBitmapHeaderSize);
  width_ = static_cast<int32_t>(getLe32(&f[4]));
  height_ = static_cast<int32_t>(getLe32(&f[8]));
  bitCount_ = getLe16(&f[14]);
  compression_ = getLe32(&f[16]);
  const bool uncompressed = compression_ == 0 &&
                            (bitCount_ == 8 || bitCount_ == 16 || bitCount_ == 24 || bitCount_ == 32);
  if (!uncompressed && compression_ != kMjpeg) return false;
  if (width_ <= 0 || height_ == 0 || height_ == INT32_MIN) return false;
  if (bitCount_ == 8) {
    palette_.assign(768, 0);
    const uint32_t used = getLe32(&f[32]);
    const uint32_t available = headerSize < format.size ? (format.size - headerSize) / 4 : 0;
    const uint32_t entries = std::min({used ? used : 256u, available, 256u});
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = &f[headerSize + i * 4];
      palette_[i * 3] = e[2];
      palette_[i * 3 + 1] = e[1];
      palette_[i * 3 + 2] = e[0];
    }
  }
  videoStream_ = streamIndex;
  return true;
}

void AviReader::indexMovieList(int64_t start, int64_t end) {
  Chunk c;
  for (int64_t p = start; readChunk(*in_, p, end, c); p = c.next()) {
    uint32_t listType;
    if (c.id == kList && c.size >= 4 && readFourcc(*in_, c.data, listType) && listType == kRecordList)
      indexMovieList(c.data + 4, c.data + c.size);
    else if (frameStream(c.id) == videoStream_)
      frames_.push_back({c.data, c.size});
  }
}

bool AviReader::decodeUncompressed(const std::vector<uint8_t>& data, DecodedImage& image) const {
  image.width = width_;
  image.height = static_cast<int>(std::llabs(int64_t{height_}));
  image.bytesPerPixel = bitCount_ / 8;
  if (!imageSizeAllowed(image.width, image.height, image.bytesPerPixel)) return false;
  const int64_t stride = paddedRowBytes(width_, bitCount_);
  if (static_cast<int64_t>(data.size()) < stride * image.height || !allocatePixels(image)) return false;
  const int bpp = image.bytesPerPixel;
  for (int r = 0; r < image.height; ++r) {
    const uint8_t* src = &data[static_cast<size_t>(r * stride)];
    const int row = height_ < 0 ? r : image.height - 1 - r;
    uint8_t* dst = &image.pixels[static_cast<size_t>(row) * image.width * bpp];
    for (int x = 0; x < image.width; ++x) {
      swapPixelOrder(src + x * bpp, dst + x * bpp, bpp);
    }
  }
  image.palette = bpp == 1 ? palette_ : std::vector<uint8_t>();
  return true;
}

bool AviReader::readFrame(int n, DecodedImage& image) {
  if (!in_ || n < 0 || n >= frameCount()) return false;
  const Frame& frame = frames_[static_cast<size_t>(n)];
  // Frames are never larger than the decoded image, which allocatePixels bounds too.
  if (frame.size == 0 || frame.size > kMaxImageBytes) return false;
  std::vector<uint8_t> data(frame.size);
  if (!in_->seekTo(frame.offset) || !in_->readExact(data.data(), frame.size)) return false;
  image.frameCount = frameCount();
  if (compression_ == kMjpeg) {
    image.palette.clear();
    return decodeJpegFrame(data.data(), data.size(), image);
  }
  return decodeUncompressed(data, image);
}

bool AviWriter::begin(ByteStream& out, int width, int height, int bytesPerPixel,
                      const uint8_t* palette) {
  if (width <= 0 || height <= 0 || bytesPerPixel < 1 || bytesPerPixel > 4) return false;
  out_ = &out;
  width_ = width;
  height_ = height;
  bpp_ = bytesPerPixel;
  rowBytes_ = paddedRowBytes(width, bytesPerPixel * 8);
  if (rowBytes_ * height > kMaxImageBytes) return false;
  palette_ = palette ? std::vector<uint8_t>(palette, palette + 768) : greyRampPalette();
  frames_.clear();
  const std::vector<uint8_t> h = headers();
  if (!out.seekTo(0) || !out.writeBytes(h)) return false;
  moviStart_ = static_cast<int64_t>(h.size()) - 4;
  moviEnd_ = static_cast<int64_t>(h.size());
  return true;
}

// RIFF header, header list (main header, one stream list) and the movie list's header,
// with the sizes and counts of the frames written so far.
std::vector<uint8_t> AviWriter::headers() const {
  const uint32_t frameBytes = static_cast<uint32_t>(rowBytes_ * height_);
  const auto frames = static_cast<uint32_t>(frames_.size());
  const uint32_t formatSize = kBitmapHeaderSize + (bpp_ == 1 ? 1024 : 0);
  const uint32_t streamListSize = 4 + 8 + 56 + 8 + formatSize;
  const uint32_t headerListSize = 4 + 8 + 56 + 8 + streamListSize;
  const auto moviSize = static_cast<uint32_t>(moviEnd_ - moviStart_);
  const uint32_t indexSize = 16 * frames;
  std::vector<uint8_t> h;
  auto id = [&h](uint32_t v) { appendLe32(h, v); };
  id(kRiff);
  id(4 + 8 + headerListSize + 8 + moviSize + 8 + indexSize);
  id(kAvi);
  id(kList);
  id(headerListSize);
  id(kHeaderList);
  id(fourcc("avih"));
  id(56);
  for (uint32_t v : {1000000u / kFramesPerSecond, frameBytes * kFramesPerSecond, 0u, 0x10u /* index */,
                     frames, 0u, 1u, frameBytes, static_cast<uint32_t>(width_),
                     static_cast<uint32_t>(height_), 0u, 0u, 0u, 0u})
    id(v);
  id(kList);
  id(streamListSize);
  id(kStreamList);
  id(kStreamHeader);
  id(56);
  for (uint32_t v : {kVideo, 0u, 0u, 0u, 0u, 1u, static_cast<uint32_t>(kFramesPerSecond), 0u, frames,
                     frameBytes, 0xFFFFFFFFu, 0u})
    id(v);
  appendLe16(h, 0);
  appendLe16(h, 0);
  appendLe16(h, static_cast<uint32_t>(width_));
  appendLe16(h, static_cast<uint32_t>(height_));
  id(kStreamFormat);
  id(formatSize);
  for (uint32_t v : {static_cast<uint32_t>(kBitmapHeaderSize), static_cast<uint32_t>(width_),
                     static_cast<uint32_t>(height_)})
    id(v);
  appendLe16(h, 1);
  appendLe16(h, static_cast<uint32_t>(bpp_ * 8));
  for (uint32_t v : {0u, frameBytes, 0u, 0u, bpp_ == 1 ? 256u : 0u, 0u}) id(v);
  if (bpp_ == 1) {
    for (int i = 0; i < 256; ++i) {
      h.push_back(palette_[i * 3 + 2]);
      h.push_back(palette_[i * 3 + 1]);
      h.push_back(palette_[i * 3]);
      h.push_back(0);
    }
  }
  id(kList);
  id(moviSize);
  id(kMovieList);
  return h;
}

bool AviWriter::addFrame(const uint8_t* pixels) {
  if (!out_ || !pixels) return false;
  const uint32_t frameBytes = static_cast<uint32_t>(rowBytes_ * height_);
  std::vector<uint8_t> chunk;
  chunk.reserve(frameBytes + 8);
  appendLe32(chunk, fourcc("00db"));
  appendLe32(chunk, frameBytes);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes_), 0);
  for (int r = height_ - 1; r >= 0; --r) {
    const uint8_t* src = pixels + static_cast<size_t>(r) * width_ * bpp_;
    for (int x = 0; x < width_; ++x) {
      swapPixelOrder(src + x * bpp_, &row[static_cast<size_t>(x) * bpp_], bpp_);
    }
    chunk.insert(chunk.end(), row.begin(), row.end());
  }
  if (moviEnd_ + static_cast<int64_t>(chunk.size()) > 0xFFFFFFF0) return false;
  if (!out_->seekTo(moviEnd_) || !out_->writeBytes(chunk)) return false;
  frames_.push_back({static_cast<uint32_t>(moviEnd_ - moviStart_), frameBytes});
  moviEnd_ += static_cast<int64_t>(chunk.size());
  return true;
}

bool AviWriter::finish() {
  if (!out_) return false;
  std::vector<uint8_t> index;
  appendLe32(index, fourcc("idx1"));
  appendLe32(index, static_cast<uint32_t>(16 * frames_.size()));
  for (const auto& [offset, size] : frames_) {
    appendLe32(index, fourcc("00db"));
    appendLe32(index, 0x10);  // key frame
    appendLe32(index, offset);
    appendLe32(index, size);
  }
  return out_->seekTo(moviEnd_) && out_->writeBytes(index) && out_->seekTo(0) &&
         out_->writeBytes(headers()) && out_->seek(0, 2) >= 0;
}

}  // namespace lvcodec

CImageCodec* newAviCodec(CImage& image) { return new CAviCodec(image); }

// The image layer hands the codec its file unopened; it is opened on the first frame.
bool CAviCodec::openForReading() {
  if (opened_) return true;
  if (!stream || !stream->Open(CVFile::modeRead)) return false;
  opened_ = reader_.open(bytes_);
  if (opened_) image->frameCount = reader_.frameCount();
  return opened_;
}

int32_t CAviCodec::Read() {
  mode_ = kReading;
  return ReadFrame(0);
}

int32_t CAviCodec::ReadFrame(int32_t frame) {
  if (mode_ == kWriting) {
    if (!image->pixels || !writer_.matches(image->width, image->height, image->bytesPerPixel)) return 0;
    return writer_.addFrame(image->pixels) && writer_.finish() ? 1 : 0;
  }
  if (mode_ != kReading || !openForReading()) return 0;
  lvcodec::DecodedImage decoded;
  if (!reader_.readFrame(frame, decoded)) return 0;
  return store(decoded, false) ? 1 : 0;
}

int32_t CAviCodec::Write() {
  mode_ = kWriting;
  const int32_t frames = image->frameCount > 0 ? image->frameCount : 1;
  const int32_t frameHeight = image->height / frames;
  if (!stream || !image->pixels || image->width <= 0 || frameHeight <= 0) return 0;
  if (!writer_.begin(bytes_, image->width, frameHeight, image->bytesPerPixel, image->palette)) return 0;
  const size_t frameBytes = static_cast<size_t>(image->width) * frameHeight * image->bytesPerPixel;
  for (int32_t f = 0; f < frames; ++f)
    if (!writer_.addFrame(image->pixels + f * frameBytes)) return 0;
  return writer_.finish() ? 1 : 0;
}
