#pragma once
// CImage: the in-memory image of the system, and CImageCodec, the base of the format
// codecs. Pixel convention: rows top row first without padding; 1 byte per pixel is
// a palette index (a grey level when there is no palette), 2 bytes are 5-5-5 with red
// in bits 0-4 and bit 15 zero, 3 bytes are R, G, B, 4 bytes R, G, B, A.
//
// Buffers (pixels, palette, extra) are allocated with std::malloc and freed with
// std::free by whoever owns them: the codec when its ownership bit is set, the record
// itself for buffers that Convert allocated while no codec was attached; otherwise
// they are the caller's and the record only points at them.
#include <cstdint>
#include <functional>
#include <string>

class CVFile;
class CImageCodec;

// Format codes.
enum ImageType : int32_t {
  kImageUnknown = 0,
  kImageTiff = 1,
  kImageGif = 2,
  kImageBmp = 3,
  kImageJpeg = 4,
  kImageTarga = 5,
  kImageAvi = 6,
  kImageHtml = 7,   // names ending in HTM, HTML or PPT: nothing is read or written
  kImageVideo = 8,  // the name "VIDEO": capture stub
  kImageTwain = 9,  // the name "TWAIN": no codec, acquisition is done elsewhere
};

// Which buffers an owner frees (CImageCodec ownership flags, and the record's own).
enum ImageOwnership : int32_t {
  kOwnStream = 1,
  kOwnPixels = 2,
  kOwnPalette = 4,
  kOwnExtra = 8,
  kOwnBuffers = kOwnPixels | kOwnPalette | kOwnExtra,
};

// Conversion flags of CImage::Convert.
enum ConvertFlags : int32_t {
  kConvertMirror = 2,     // rows mirrored vertically
  kConvertSwapRB = 4,     // red and blue exchanged
  kConvertBoxAverage = 0x10,  // boxes averaged when shrinking
};

constexpr int32_t kPaletteBytes = 768;

class CImage {
 public:
  int32_t bytesPerPixel = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t quality = 100;    // JPEG quality used when saving, percent
  float resolution = 0.0f;  // dots per inch, 0 when unknown
  int32_t frameCount = 1;   // frames of a movie
  uint8_t* palette = nullptr;  // 256 entries of R, G, B, or null
  uint8_t* pixels = nullptr;
  CVFile* stream = nullptr;
  uint8_t* extra = nullptr;  // a second buffer a codec may fill (JPEG: the APP1 segment)
  CImageCodec* codec = nullptr;
  // When set, where a codec's pixel buffer comes from: memory of the caller's (a scene
  // table's block, say, that the pixels are decoded straight into), which the image
  // uses but never frees. Null from the source fails the read as running out of memory
  // does. Kept across loads and resets.
  std::function<uint8_t*(uint64_t bytes)> pixelSource;

  CImage() = default;
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Deletes the codec (which frees what it owns), frees what the record owns, and
  // returns every field but the pixel source to its initial value.
  void Reset();

  // 1 on success, else 0 (whatever the codec filled is kept).
  int32_t Load(const std::string& path);
  // Reads from an open file, typed by content; the file stays the caller's.
  int32_t Load(CVFile& file);
  // Reads only size and format.
  int32_t LoadInfo(const std::string& path);
  // Prepares the codec for a path without reading.
  int32_t Open(const std::string& path);

  // Saves by the path's type (falling back to the image's own format). When Save
  // returns the file is complete: written, flushed, and stored as a member.
  int32_t Save(const std::string& path);
  // Saves through a file; own = the codec closes and deletes it.
  int32_t Save(CVFile* file, int32_t own);
  int32_t Save(CVFile* file) { return Save(file, 0); }

  // Type from a name: "VIDEO", "TWAIN", then the extension, then the image's format.
  int32_t TypeFromName(const std::string& name) const;
  // Type from the first bytes (then the extension, then a Targa footer); the file is
  // rewound.
  static int32_t TypeFromContent(CVFile& file);
  // Makes the codec of a type on this image with the given stream; false when the
  // type has no codec.
  bool CreateCodec(int32_t type, CVFile* stream, int32_t own);

  // Shrinks an image whose smaller side exceeds MaxImageSide(); passes status through.
  int32_t LimitSize(int32_t status);
  // Resamples and converts source into this record (flags: ConvertFlags). Width,
  // height and bytes per pixel that are 0 default to the source's.
  int32_t Convert(const CImage& source, int32_t flags);

  // Bytes of the pixel buffer (width x height x bytes per pixel) in 64-bit.
  uint64_t PixelBytes() const;

  // Buffer ownership, used by Convert and by the codecs' allocation helpers.
  bool OwnsBuffer(int32_t which) const;
  // Frees one buffer when it is owned (by the codec or the record) and clears it.
  void ReleaseBuffer(int32_t which);
  // Hands a newly allocated buffer to the codec when one is attached, else to the record.
  void AdoptBuffer(int32_t which, uint8_t* buffer);
  // Gives up ownership of every buffer without freeing (they now belong to the caller).
  void DisownBuffers();
  // Uses a buffer that stays the caller's (the owned one before it is freed).
  void LendBuffer(int32_t which, uint8_t* buffer);

 private:
  uint8_t*& bufferField(int32_t which);
  int32_t recordOwns_ = 0;  // kOwn* bits of buffers no codec owns
};

// Base of every codec. The slot order of the virtual operations is part of the
// contract: destructor, Read, Write, ReadInfo, ReadFrame. The base versions fail.
//
// A codec is made on its image with the image's current stream. The ownership bits
// for the pixel, palette and extra buffers are set for those that are null at that
// moment (the codec will allocate them); kOwnStream is set by whoever hands the codec
// a stream it must close. The destructor frees what the codec owns and clears those
// pointers of the image; an owned stream is closed and deleted.
//
// Write must leave the stream complete: everything the format needs (trailers
// included) is written before Write returns.
class CImageCodec {
 public:
  explicit CImageCodec(CImage& image);
  virtual ~CImageCodec();
  CImageCodec(const CImageCodec&) = delete;
  CImageCodec& operator=(const CImageCodec&) = delete;

  virtual int32_t Read();
  virtual int32_t Write();
  virtual int32_t ReadInfo();
  virtual int32_t ReadFrame(int32_t frame);

  CImage* image;
  CVFile* stream;
  int32_t ownership;

 protected:
  // Allocation helpers: each frees the buffer it replaces when owned, allocates the
  // new one (refusing sizes beyond MaxImageBytes), stores it in the image and takes
  // ownership. Null on failure.
  uint8_t* AllocatePixels();          // width x height x bytes per pixel, uninitialised
  void AdoptPixels(uint8_t* buffer);  // a malloc'd block of width x height x bytes per pixel
  uint8_t* AllocatePalette();         // 768 bytes, zeroed
  uint8_t* AllocateGreyPalette();     // 768 bytes, entry i = i, i, i
  void SetExtra(uint8_t* buffer);     // takes a malloc'd buffer (or null)
};

// A pixel buffer of that many bytes (malloc'd, freed with std::free); large buffers
// are backed by huge pages where the system offers them, which spares the page faults
// of filling a photograph's worth of memory. Null beyond MaxImageBytes().
uint8_t* AllocateImageBuffer(uint64_t bytes);

// The largest smaller side kept after loading; from the physical memory, computed once.
int32_t MaxImageSide();
// The largest pixel buffer the image library allocates (a quarter of physical memory).
uint64_t MaxImageBytes();
// Tests: pretend the machine has this much physical memory (0 goes back to the real amount).
void SetPhysicalMemoryForTest(uint64_t bytes);
