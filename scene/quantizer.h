#pragma once
// ColorQuantizer: palettes for 8-bit textures by variance splitting of a 5-5-5 colour
// histogram, and the nearest-colour mapping of RGB pixels onto a palette.
#include <cstdint>
#include <vector>

class ColorQuantizer {
 public:
  // Builds a palette of at most colours entries (at most 255) for count RGB pixels into
  // palette (768 bytes; entries beyond the result are zero). With boxMapping every cell
  // of the 5-5-5 map takes its box's index, else each occupied cell the nearest box
  // mean. Returns the number of entries (0 for no pixels).
  int BuildPalette(int colours, const uint8_t* rgb, uint32_t count, uint8_t* palette, bool boxMapping);

  // The 5-5-5 map built by the last BuildPalette (key (R/8) << 10 | (G/8) << 5 | B/8).
  const uint8_t* Map() const { return map_.data(); }

  static uint32_t Key(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | (b >> 3); }

 private:
  struct Box {
    float variance = 0;
    float mean[3] = {};
    uint32_t count = 0;
    uint32_t histogram[3][32] = {};
    int lower[3] = {0, 0, 0};     // inclusive
    int upper[3] = {32, 32, 32};  // exclusive
  };

  void measure(Box& box) const;
  bool split(Box& box, Box& upperPart) const;
  int bestCut(const Box& box, int channel) const;
  void mapCells(bool boxMapping);

  std::vector<uint32_t> histogram_ = std::vector<uint32_t>(32768);
  std::vector<uint8_t> map_ = std::vector<uint8_t>(32768);
  std::vector<Box> boxes_;
  uint32_t total_ = 0;
};

// Each RGB pixel takes the index of the nearest of the 256 palette entries (squared
// distance; ties go to the later entry).
void MapToPalette(uint8_t* indices, const uint8_t* rgb, uint32_t count, const uint8_t* palette);
