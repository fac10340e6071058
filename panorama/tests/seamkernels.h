#pragma once
// What the seam score tests share: the vector forms of the passes that this processor
// runs (each held against the plain form), and textures to score.
#include <cstdint>
#include <random>
#include <vector>

#include "panorama/stitch.h"

inline std::vector<SeamKernel> vectorKernels() {
  std::vector<SeamKernel> kernels = {SeamKernel::sse2};
  if (__builtin_cpu_supports("avx2")) kernels.push_back(SeamKernel::avx2);
  if (bestSeamKernel() == SeamKernel::avx512) kernels.push_back(SeamKernel::avx512);
  return kernels;
}

// Two textures of random bytes, and copies of them with differing bytes to spare after
// them: a score that reads past a texture's end would see them.
struct TexturePair {
  std::vector<uint8_t> a, b, spareA, spareB;
};

inline TexturePair randomTextures(size_t bytes, size_t spare, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  TexturePair t{std::vector<uint8_t>(bytes), std::vector<uint8_t>(bytes), {}, {}};
  for (uint8_t& v : t.a) v = static_cast<uint8_t>(byte(random));
  for (uint8_t& v : t.b) v = static_cast<uint8_t>(byte(random));
  t.spareA = t.a, t.spareB = t.b;
  t.spareA.resize(bytes + spare, 0x5a);
  t.spareB.resize(bytes + spare, 0xa5);
  return t;
}
