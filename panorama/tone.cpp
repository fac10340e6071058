// Brightness blending of the image textures and the tone pass over a panorama.
#include "panorama/tone.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "filelib/image.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "platform/parallel/workers.h"

namespace {

constexpr float kDegToRadSingle = 0.017453333f;

uint8_t g_tables[256][256];

int clampLevel(double value) {
  if (!(value > 0)) return 0;
  return value >= 255 ? 255 : static_cast<int>(value);
}

// The cubic through four nodes (x, y) at o, in Lagrange form; false when two nodes share
// their x.
bool lagrange(const double x[4], const double y[4], double o, double& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    double term = y[i];
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      if (x[i] == x[j]) return false;
      term *= (o - x[j]) / (x[i] - x[j]);
    }
    value += term;
  }
  return true;
}

// Maps n bytes in place, sixteen at a time through mapWordOf (eight bytes of a word at
// once), the last few through table: two loads and two stores per sixteen bytes leave the
// table loads as the only per-byte memory traffic.
template <typename MapWordOf>
void mapBytesBy(uint8_t* bytes, size_t n, const uint8_t* table, MapWordOf mapWordOf) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t v[2];
    std::memcpy(v, bytes + i, 16);
    const uint64_t mapped[2] = {mapWordOf(v[0]), mapWordOf(v[1])};
    std::memcpy(bytes + i, mapped, 16);
  }
  for (; i < n; ++i) bytes[i] = table[bytes[i]];
}

// Maps n bytes in place through table, one load, one lookup and one store per byte,
// eight to a turn of the loop: fewer instructions than taking words apart and
// assembling them again.
void mapBytes(uint8_t* bytes, size_t n, const uint8_t* table) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint8_t* b = bytes + i;
    b[0] = table[b[0]], b[1] = table[b[1]], b[2] = table[b[2]], b[3] = table[b[3]];
    b[4] = table[b[4]], b[5] = table[b[5]], b[6] = table[b[6]], b[7] = table[b[7]];
  }
  for (; i < n; ++i) bytes[i] = table[bytes[i]];
}

// Adds the bytes of rows [first, last) into sums (one per byte of a row). Rows are summed
// in 16-bit lanes in blocks short enough not to overflow (257 x 255 < 65536), then
// widened once per block.
void addColumnSums(const uint8_t* pixels, size_t rowBytes, int first, int last, uint32_t* sums) {
  constexpr int kRowsPerBlock = 257;
  std::vector<uint16_t> block(rowBytes);
  const __m128i zero = _mm_setzero_si128();
  for (int begin = first; begin < last; begin += kRowsPerBlock) {
    std::fill(block.begin(), block.end(), uint16_t{0});
    const int end = std::min(last, begin + kRowsPerBlock);
    for (int row = begin; row < end; ++row) {
      const uint8_t* p = pixels + static_cast<size_t>(row) * rowBytes;
      uint16_t* acc = block.data();
      size_t i = 0;
      for (; i + 16 <= rowBytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i* a = reinterpret_cast<__m128i*>(acc + i);
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_unpackhi_epi8(v, zero)));
      }
      for (; i < rowBytes; ++i) acc[i] = static_cast<uint16_t>(acc[i] + p[i]);
    }
    for (size_t i = 0; i < rowBytes; ++i) sums[i] += block[i];
  }
}

// Rows in bands of this many for the worker threads (a band of a wide panorama is a few
// megabytes of pixels).
constexpr int kBandRows = 64;

int bandCount(int height) { return (height + kBandRows - 1) / kBandRows; }

// The column sums of the whole image: each band of rows summed on its own (whole
// numbers, so the bands' order does not matter), then the bands added up.
void addColumnSums(const uint8_t* pixels, size_t rowBytes, int height, uint32_t* sums) {
  const int bands = bandCount(height);
  std::vector<std::vector<uint32_t>> partial(static_cast<size_t>(bands));
  lv::parallelFor(bands, [&](int b) {
    partial[static_cast<size_t>(b)].assign(rowBytes, 0);
    addColumnSums(pixels, rowBytes, b * kBandRows, std::min(height, (b + 1) * kBandRows),
                  partial[static_cast<size_t>(b)].data());
  });
  for (const std::vector<uint32_t>& band : partial)
    for (size_t i = 0; i < rowBytes; ++i) sums[i] += band[i];
}

// The column a window index stands for: wrapped around a ring, else clamped to the image.
int windowColumn(int j, int width, bool cyclic) {
  if (cyclic) return ((j % width) + width) % width;
  return std::clamp(j, 0, width - 1);
}

// The tone table index of every column, from running sums of the column means over each
// column's window.
std::vector<uint8_t> columnIndices(const CImage& image, int window, bool cyclic) {
  const int width = image.width, height = image.height;
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<uint32_t> sums(rowBytes, 0);
  addColumnSums(image.pixels, rowBytes, height, sums.data());
  std::vector<int64_t> means(rowBytes);
  for (size_t i = 0; i < rowBytes; ++i) means[i] = sums[i] / static_cast<uint32_t>(height);
  auto mean = [&](int j, int c) { return means[static_cast<size_t>(windowColumn(j, width, cyclic)) * 3 + c]; };
  const int half = window / 2;
  int64_t run[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    if (cyclic) {
      for (int j = -half; j < window - half; ++j) run[c] += mean(j, c);
    } else {
      for (int j = 0; j < window - half; ++j) run[c] += mean(j, c);
      run[c] += static_cast<int64_t>(std::max(half - 1, 0)) * mean(0, c);
    }
  }
  std::vector<uint8_t> indices(static_cast<size_t>(width));
  for (int column = 0; column < width; ++column) {
    if (column > 0)
      for (int c = 0; c < 3; ++c) run[c] += mean(column - half + window - 1, c) - mean(column - half - 1, c);
    const int64_t k = ((77 * run[0] + 150 * run[1] + 29 * run[2]) / height) / 256;
    indices[static_cast<size_t>(column)] = static_cast<uint8_t>(std::clamp<int64_t>(k, 0, 255));
  }
  return indices;
}

// Columns next to each other that go through the same table, as one byte range of a row.
struct TableRun {
  size_t begin, end;
  const uint8_t* table;
};

bool isIdentity(const uint8_t* table) {
  for (int v = 0; v < 256; ++v)
    if (table[v] != v) return false;
  return true;
}

// The runs of a row. Many tables are equal (all of those of bright columns), so equal
// tables share one run; runs through the identity are left out.
std::vector<TableRun> tableRuns(const std::vector<uint8_t>& indices) {
  const uint8_t* same[256];
  same[0] = g_tables[0];
  for (int k = 1; k < 256; ++k) same[k] = std::memcmp(g_tables[k], same[k - 1], 256) == 0 ? same[k - 1] : g_tables[k];
  std::vector<TableRun> runs;
  for (size_t column = 0; column < indices.size(); ++column) {
    const uint8_t* table = same[indices[column]];
    if (!runs.empty() && runs.back().table == table && runs.back().end == column * 3)
      runs.back().end += 3;
    else
      runs.push_back({column * 3, column * 3 + 3, table});
  }
  std::erase_if(runs, [](const TableRun& r) { return isIdentity(r.table); });
  return runs;
}

// The bytes a run must cover before a pair table pays for filling its 64 K entries.
constexpr size_t kPairTableBytes = size_t{1} << 20;

// Two bytes at once through a table: entry (b1 << 8 | b0) is table[b1] << 8 | table[b0].
std::vector<uint16_t> pairTable(const uint8_t* table) {
  std::vector<uint16_t> pairs(65536);
  for (int hi = 0; hi < 256; ++hi)
    for (int lo = 0; lo < 256; ++lo)
      pairs[static_cast<size_t>(hi << 8 | lo)] = static_cast<uint16_t>(table[hi] << 8 | table[lo]);
  return pairs;
}

inline uint64_t mapWordPairs(uint64_t v, const uint16_t* pairs) {
  return static_cast<uint64_t>(pairs[v & 0xffff]) | static_cast<uint64_t>(pairs[(v >> 16) & 0xffff]) << 16 |
         static_cast<uint64_t>(pairs[(v >> 32) & 0xffff]) << 32 | static_cast<uint64_t>(pairs[v >> 48]) << 48;
}

// mapBytes through a pair table: half the lookups, from a table that still fits the cache.
void mapBytesPairs(uint8_t* bytes, size_t n, const uint16_t* pairs, const uint8_t* table) {
  mapBytesBy(bytes, n, table, [pairs](uint64_t v) { return mapWordPairs(v, pairs); });
}

// Maps every row run by run; long runs go two bytes per lookup, runs through one table
// sharing one pair table.
void brightenColumns(CImage& image, int window, bool cyclic) {
  const std::vector<TableRun> runs = tableRuns(columnIndices(image, window, cyclic));
  const size_t rowBytes = static_cast<size_t>(image.width) * 3;
  std::vector<std::pair<const uint8_t*, std::vector<uint16_t>>> pairTables;
  std::vector<const uint16_t*> runPairs(runs.size(), nullptr);
  for (size_t r = 0; r < runs.size(); ++r) {
    if ((runs[r].end - runs[r].begin) * image.height < kPairTableBytes) continue;
    auto found =
        std::find_if(pairTables.begin(), pairTables.end(), [&](const auto& p) { return p.first == runs[r].table; });
    if (found == pairTables.end()) found = pairTables.insert(found, {runs[r].table, pairTable(runs[r].table)});
    runPairs[r] = found->second.data();
  }
  // Every byte is mapped on its own: the bands of rows at once.
  lv::parallelFor(bandCount(image.height), [&](int band) {
    for (int row = band * kBandRows; row < std::min(image.height, (band + 1) * kBandRows); ++row) {
      uint8_t* p = image.pixels + static_cast<size_t>(row) * rowBytes;
      for (size_t r = 0; r < runs.size(); ++r) {
        const TableRun& run = runs[r];
        if (runPairs[r])
          mapBytesPairs(p + run.begin, run.end - run.begin, runPairs[r], run.table);
        else
          mapBytes(p + run.begin, run.end - run.begin, run.table);
      }
    }
  });
}

}  // namespace

int gammaLevel(int v, double x) { return clampLevel(255.0 * std::pow(v * 0.00392156862745098, x)); }

int contrastLevel(int v, double pivot, double amount) {
  if (amount == 0) return v;
  const int e = static_cast<int>(pivot * 2.56);
  const double f = std::clamp(e / 256.0, 0.0, 1.0);
  const double m = f + 1.0 / 256.0;
  const double d = std::clamp((amount + 100.0) * 0.45, 10.0, 89.0);
  const double g = std::clamp(d > 45 ? 45 + (45 - d) * 5 : 45 + (45 - d) * 0.8, 0.0, 89.0);
  const double gr = g * kDegToRadSingle, dr = d * kDegToRadSingle;
  const double hc = std::cos(gr) / 256.0, hs = std::sin(gr) / 256.0;
  const double t = f + std::tan(dr) / 256.0;
  const double o = v / 256.0;
  double value;
  if (v <= e) {
    if (hc == 0 || f == 0 || m == 0) return v;
    const double x[4] = {0, hc, f, m}, y[4] = {0, hs, f, t};
    if (!lagrange(x, y, o, value)) return v;
  } else {
    const double x[4] = {f, m, 1 - hc, 1}, y[4] = {f, t, 1 - hs, 1};
    if (!lagrange(x, y, o, value)) return v;
  }
  return clampLevel(value * 256.0);
}

void buildToneTables(int blend, int contrast, double shift, double amount) {
  if (!contrast) amount = 0;
  if (!blend) {
    for (int v = 0; v < 256; ++v) g_tables[0][v] = static_cast<uint8_t>(contrastLevel(v, 37.5 - shift * 0.5, amount));
    return;
  }
  double previous = -1;
  for (int k = 0; k < 256; ++k) {
    const double q = k / 256.0;
    const double c = q < 0.35 ? q * 2.857142857142857 : 1.0;
    // Every bright column shares one curve: copy it rather than compute it again.
    if (c == previous) {
      std::memcpy(g_tables[k], g_tables[k - 1], 256);
      continue;
    }
    previous = c;
    const double gamma = std::pow(10.0, (c - 1) * 0.3);
    for (int v = 0; v < 256; ++v)
      g_tables[k][v] = static_cast<uint8_t>(contrastLevel(gammaLevel(v, gamma), c * 100, amount));
  }
}

const uint8_t* toneTable(int k) { return g_tables[std::clamp(k, 0, 255)]; }

int applyTone(CImage& image, int cyclic, int blend, int contrast) {
  if (!blend && !contrast) return 1;
  if (!image.pixels || image.bytesPerPixel != 3 || image.width <= 0 || image.height <= 0) return 0;
  const int window = std::min(image.height / 2, image.width);
  if (window == 0) return 0;
  if (!blend) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    lv::parallelFor(bandCount(image.height), [&](int band) {
      const int first = band * kBandRows, last = std::min(image.height, first + kBandRows);
      mapBytes(image.pixels + static_cast<size_t>(first) * rowBytes, static_cast<size_t>(last - first) * rowBytes,
               g_tables[0]);
    });
    return 1;
  }
  brightenColumns(image, window, cyclic != 0);
  return 1;
}

int OnBlending(CQXRmain& main) {
  if (!ringReady(main) || main.imageCount() < 2) return 0;
  const int32_t n = main.imageCount();
  std::vector<int64_t> means(static_cast<size_t>(n), 0);
  double squares = 0;
  for (int32_t i = 0; i < n; ++i) {
    ImageTexture t = imageTexture(main, i);
    const int64_t count = static_cast<int64_t>(t.width) * t.height;
    if (!t.pixels || count == 0) continue;
    // 64-bit sums: 32 bits overflow on textures above a few megapixels.
    int64_t sum = 0;
    for (int64_t p = 0; p < count * 3; ++p) sum += t.pixels[p];
    means[static_cast<size_t>(i)] = sum / count / 3;
    squares += static_cast<double>(means[static_cast<size_t>(i)]) * static_cast<double>(means[static_cast<size_t>(i)]);
  }
  const double target = std::sqrt(squares / n);
  for (int32_t i = 0; i < n; ++i) {
    ImageTexture t = imageTexture(main, i);
    const int64_t mean = means[static_cast<size_t>(i)];
    // A black texture has no finite factor; it stays as it is.
    if (!t.pixels || mean == 0) continue;
    const double factor = target / static_cast<double>(mean);
    const int64_t bytes = static_cast<int64_t>(t.width) * t.height * 3;
    for (int64_t p = 0; p < bytes; ++p) t.pixels[p] = static_cast<uint8_t>(std::min(255.0, t.pixels[p] * factor));
  }
  return 0;
}
