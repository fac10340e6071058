// ColorQuantizer: variance splitting on a 32 x 32 x 32 histogram.
#include "scene/quantizer.h"

#include <cmath>
#include <cstring>

namespace {
int channelOf(uint32_t key, int channel) { return static_cast<int>((key >> (10 - 5 * channel)) & 31); }
}  // namespace

// Mean per channel and the summed variance of a box from its channel histograms. The sums
// are exact integers, so a box of one colour has variance 0 exactly.
void ColorQuantizer::measure(Box& box) const {
  double spread = 0;
  for (int c = 0; c < 3; ++c) {
    uint64_t sum = 0, squares = 0;
    for (int k = box.lower[c]; k < box.upper[c]; ++k) {
      sum += uint64_t(k) * box.histogram[c][k];
      squares += uint64_t(k) * k * box.histogram[c][k];
    }
    box.mean[c] = box.count ? static_cast<float>(double(sum) / box.count) : 0.0f;
    if (box.count) {
      const unsigned __int128 scaled = static_cast<unsigned __int128>(squares) * box.count;
      const unsigned __int128 squaredSum = static_cast<unsigned __int128>(sum) * sum;
      spread += static_cast<double>(scaled - squaredSum) / box.count;
    }
  }
  box.variance = total_ ? static_cast<float>(spread / total_) : 0.0f;
}

// The cut after which the box splits along channel, -1 when it cannot.
int ColorQuantizer::bestCut(const Box& box, int channel) const {
  const int lower = box.lower[channel], upper = box.upper[channel];
  if (upper - lower <= 1) return -1;
  const double mean = box.mean[channel];
  const int k0 = static_cast<int>((lower + mean) / 2), k1 = static_cast<int>((mean + upper) / 2);
  const uint32_t* h = box.histogram[channel];
  double s = 0, t = 0, best = 0;
  for (int k = lower; k < k0; ++k) s += h[k];
  int cut = -1;
  for (int k = k0; k <= k1 && k < upper; ++k) {
    s += h[k];
    if (s >= box.count) break;
    t += double(k) * h[k] / box.count;
    const double score = (mean - t) * (s / (box.count - s)) * (mean - t);
    if (score > best) {
      best = score;
      cut = k;
    }
  }
  return cut;
}

bool ColorQuantizer::split(Box& box, Box& upperPart) const {
  int bestChannel = -1;
  double bestSum = 0;
  Box bestLow, bestHigh;
  for (int c = 0; c < 3; ++c) {
    const int cut = bestCut(box, c);
    if (cut < 0) continue;
    Box low, high;
    for (int i = 0; i < 3; ++i) {
      low.lower[i] = high.lower[i] = box.lower[i];
      low.upper[i] = high.upper[i] = box.upper[i];
    }
    low.upper[c] = cut + 1;
    high.lower[c] = cut + 1;
    for (int r = low.lower[0]; r < box.upper[0]; ++r)
      for (int g = low.lower[1]; g < box.upper[1]; ++g)
        for (int b = low.lower[2]; b < box.upper[2]; ++b) {
          const uint32_t n = histogram_[uint32_t(r) << 10 | uint32_t(g) << 5 | uint32_t(b)];
          if (n == 0) continue;
          const int value[3] = {r, g, b};
          Box& part = value[c] <= cut ? low : high;
          part.count += n;
          for (int i = 0; i < 3; ++i) part.histogram[i][value[i]] += n;
        }
    measure(low);
    measure(high);
    const double sum = double(low.variance) + high.variance;
    if (bestChannel < 0 || sum < bestSum) {
      bestChannel = c;
      bestSum = sum;
      bestLow = low;
      bestHigh = high;
    }
  }
  if (bestChannel < 0) return false;
  box = bestLow;
  upperPart = bestHigh;
  return true;
}

void ColorQuantizer::mapCells(bool boxMapping) {
  std::fill(map_.begin(), map_.end(), 0);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    const Box& box = boxes_[i];
    for (int r = box.lower[0]; r < box.upper[0]; ++r)
      for (int g = box.lower[1]; g < box.upper[1]; ++g)
        for (int b = box.lower[2]; b < box.upper[2]; ++b) {
          const uint32_t key = uint32_t(r) << 10 | uint32_t(g) << 5 | uint32_t(b);
          if (boxMapping) {
            map_[key] = static_cast<uint8_t>(i);
            continue;
          }
          if (histogram_[key] == 0) continue;
          // Nearest box mean; a box whose range lies farther than the best distance so far
          // cannot hold a nearer mean (its mean lies inside its range).
          double best = -1;
          for (size_t j = 0; j < boxes_.size(); ++j) {
            const Box& other = boxes_[j];
            const int value[3] = {r, g, b};
            double bound = 0, distance = 0;
            for (int c = 0; c < 3; ++c) {
              const double below = other.lower[c] - value[c], above = value[c] - (other.upper[c] - 1);
              const double gap = below > 0 ? below : (above > 0 ? above : 0);
              bound += gap * gap;
              const double d = value[c] - other.mean[c];
              distance += d * d;
            }
            if (best >= 0 && bound > best) continue;
            if (best < 0 || distance < best) {
              best = distance;
              map_[key] = static_cast<uint8_t>(j);
            }
          }
        }
  }
}

int ColorQuantizer::BuildPalette(int colours, const uint8_t* rgb, uint32_t count, uint8_t* palette, bool boxMapping) {
  if (colours > 255) colours = 255;
  std::fill(histogram_.begin(), histogram_.end(), 0);
  std::fill(map_.begin(), map_.end(), 0);
  std::memset(palette, 0, 768);
  boxes_.clear();
  total_ = count;
  if (count == 0 || colours <= 0) return 0;
  Box whole;
  whole.count = count;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = rgb + 3 * size_t(i);
    const uint32_t key = Key(p[0], p[1], p[2]);
    ++histogram_[key];
    for (int c = 0; c < 3; ++c) ++whole.histogram[c][channelOf(key, c)];
  }
  measure(whole);
  boxes_.push_back(whole);
  while (boxes_.size() < static_cast<size_t>(colours)) {
    size_t widest = 0;
    for (size_t i = 1; i < boxes_.size(); ++i)
      if (boxes_[i].variance > boxes_[widest].variance) widest = i;
    Box upperPart;
    if (!split(boxes_[widest], upperPart)) break;
    boxes_.push_back(upperPart);
  }
  for (size_t i = 0; i < boxes_.size(); ++i)
    for (int c = 0; c < 3; ++c)
      palette[3 * i + c] = static_cast<uint8_t>(std::floor(boxes_[i].mean[c] * 8.225806 + 0.5));
  mapCells(boxMapping);
  return static_cast<int>(boxes_.size());
}

void MapToPalette(uint8_t* indices, const uint8_t* rgb, uint32_t count, const uint8_t* palette) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = rgb + 3 * size_t(i);
    int best = -1, bestIndex = 0;
    for (int e = 0; e < 256; ++e) {
      const int dr = p[0] - palette[3 * e], dg = p[1] - palette[3 * e + 1], db = p[2] - palette[3 * e + 2];
      const int d = dr * dr + dg * dg + db * db;
      if (best < 0 || d <= best) {
        best = d;
        bestIndex = e;
      }
    }
    indices[i] = static_cast<uint8_t>(bestIndex);
  }
}
