// GenerateStrip: a height field as triangle strips, one row band at a time.
#include "viewer/strip.h"

#include <algorithm>
#include <cstring>

#include "scene/dskmemory.h"
#include "scenerecords.h"

namespace {

struct StripVertex {
  float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(StripVertex) == 32);

// One band of at most 512 columns: two vertices per column.
constexpr int kBandColumns = 512;
constexpr int kBufferVertices = 2 * kBandColumns;
StripVertex vertexBuffer[kBufferVertices];

DrawStripCallback drawStrip = nullptr;
AlwaysTrueCallback alwaysTrue = nullptr;
BoxInViewCallback boxInView = nullptr;

struct Grid {
  const int16_t* heights;
  uint32_t columns, rows;
  float dx, dy, du, dv, scale;
};

float heightAt(const Grid& g, uint32_t row, uint32_t column) {
  int16_t h;
  std::memcpy(&h, g.heights + static_cast<size_t>(row) * g.columns + column, sizeof h);
  return static_cast<float>(h) * g.scale;
}

// Row r of the columns first..last, drawn as one triangle strip.
void drawBand(const Grid& g, uint32_t r, uint32_t first, uint32_t last) {
  int n = 0;
  for (uint32_t i = first; i <= last; ++i) {
    const float x = static_cast<float>(i) * g.dx, y = static_cast<float>(r) * g.dy;
    const float u = static_cast<float>(i) * g.du + 0.0009765625f, v = static_cast<float>(r) * g.dv - 0.0009765625f;
    vertexBuffer[n++] = {x, y, heightAt(g, r, i), 0.0f, 0.0f, 1.0f, u, v};
    vertexBuffer[n++] = {x, y + g.dy, heightAt(g, r + 1, i), 0.0f, 0.0f, 1.0f, u, v + g.dv};
  }
  TERRAIN_Strip stripOut{vertexBuffer, static_cast<uint32_t>(n)};
  if (drawStrip) drawStrip(&stripOut);
}

}  // namespace

void SetStripCallbacks(DrawStripCallback draw, AlwaysTrueCallback always, BoxInViewCallback box) {
  drawStrip = draw;
  alwaysTrue = always;
  boxInView = box;
}

DrawStripCallback drawStripCallback() { return drawStrip; }

int GenerateStrip(const strip& record) {
  const uint32_t columns = record.columns(), rows = record.rows();
  const int result = static_cast<int>(std::min<uint64_t>(2ull * columns, 0x7FFFFFFF));
  // Under two columns or rows there is no cell to draw (and no step to divide by).
  if (columns < 2 || rows < 2) return result;
  uint64_t bytes = 0;
  const unsigned char* block = dskLockSized(record.heightBlock(), bytes);
  if (!block || bytes / sizeof(int16_t) < static_cast<uint64_t>(columns) * rows) return result;
  const uint32_t c = columns - 1, r = rows - 1;
  Grid g{reinterpret_cast<const int16_t*>(block), columns, rows, record.extentX() / static_cast<float>(c),
         record.extentY() / static_cast<float>(r), (1.0f / static_cast<float>(c)) * 0.998046875f,
         (-1.0f / static_cast<float>(r)) * 0.998046875f, record.heightScale()};
  for (uint32_t row = 0; row < r; ++row)
    // Bands of up to 512 columns; neighbouring bands share their edge column.
    for (uint32_t first = 0; first < c; first += kBandColumns - 1)
      drawBand(g, row, first, std::min(first + kBandColumns - 1, c));
  return result;
}
