#include "filelib/jpeghuffman.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The natural-order position of the k-th coefficient in zig-zag order.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
constexpr int kRunOfSixteen = 0xF0;
constexpr int kEndOfBlock = 0x00;
constexpr int kLongestCode = 16;
constexpr int kReserved = 256;  // the extra symbol that keeps the all-ones code unused

// The size category: the bits of the magnitude.
inline int sizeCategory(int value) {
  const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  return magnitude ? 32 - __builtin_clz(magnitude) : 0;
}

// The zig-zag position of each natural-order position.
struct InverseZigzag {
  int position[64] = {};
  constexpr InverseZigzag() {
    for (int k = 0; k < 64; ++k) position[kZigzag[k]] = k;
  }
};
constexpr InverseZigzag kZigzagOf;

// One bit per nonzero coefficient, in natural order.
uint64_t nonzeroCoefficients(const JCOEF* block) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  uint64_t nonzero = 0;
  for (int i = 0; i < 64; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8));
    const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
    nonzero |= static_cast<uint64_t>(~_mm_movemask_epi8(zeros) & 0xFFFF) << i;
  }
  return nonzero;
#else
  uint64_t nonzero = 0;
  for (int i = 0; i < 64; ++i) nonzero |= static_cast<uint64_t>(block[i] != 0) << i;
  return nonzero;
#endif
}

// The AC symbols come from the zig-zag positions of the nonzero coefficients (mostly a
// few per block), visited lowest first: the gap before each is its run of zeros.
void countBlock(const JCOEF* block, int& lastDc, uint64_t* dc, uint64_t* ac) {
  ++dc[sizeCategory(block[0] - lastDc)];
  lastDc = block[0];
  uint64_t zigzagNonzero = 0;
  for (uint64_t natural = nonzeroCoefficients(block) & ~uint64_t{1}; natural; natural &= natural - 1)
    zigzagNonzero |= uint64_t{1} << kZigzagOf.position[__builtin_ctzll(natural)];
  int previous = 0;
  for (; zigzagNonzero; zigzagNonzero &= zigzagNonzero - 1) {
    const int k = __builtin_ctzll(zigzagNonzero);
    int run = k - previous - 1;
    for (; run > 15; run -= 16) ++ac[kRunOfSixteen];
    ++ac[(run << 4) | sizeCategory(block[kZigzag[k]])];
    previous = k;
  }
  if (previous != 63) ++ac[kEndOfBlock];
}

void countComponent(j_decompress_ptr reader, jvirt_barray_ptr blocks, const jpeg_component_info& component,
                    uint64_t* dc, uint64_t* ac) {
  int lastDc = 0;
  const JDIMENSION mcuWidth = static_cast<JDIMENSION>(component.MCU_width);
  const JDIMENSION mcuHeight = static_cast<JDIMENSION>(component.MCU_height);
  for (JDIMENSION mcuRow = 0; mcuRow < reader->MCU_rows_in_scan; ++mcuRow) {
    const JDIMENSION top = mcuRow * mcuHeight;
    JBLOCKARRAY rows = reader->mem->access_virt_barray(reinterpret_cast<j_common_ptr>(reader), blocks, top,
                                                       mcuHeight, FALSE);
    for (JDIMENSION mcuColumn = 0; mcuColumn < reader->MCUs_per_row; ++mcuColumn)
      for (JDIMENSION y = 0; y < mcuHeight; ++y)
        for (JDIMENSION x = 0; x < mcuWidth; ++x) {
          const JDIMENSION column = mcuColumn * mcuWidth + x;
          if (column < component.width_in_blocks && top + y < component.height_in_blocks) {
            countBlock(rows[y][column], lastDc, dc, ac);
          } else {
            ++dc[0];  // a filling block repeats the previous DC and has no AC
            ++ac[kEndOfBlock];
          }
        }
  }
}

}  // namespace

void JpegSymbolCounts::add(const JpegSymbolCounts& other) {
  for (int table = 0; table < NUM_HUFF_TBLS; ++table)
    for (int symbol = 0; symbol < 256; ++symbol) {
      dc[table][symbol] += other.dc[table][symbol];
      ac[table][symbol] += other.ac[table][symbol];
    }
}

void countJpegSymbols(j_decompress_ptr reader, jvirt_barray_ptr* coefficients, JpegSymbolCounts& counts) {
  for (int ci = 0; ci < reader->num_components; ++ci) {
    const jpeg_component_info& component = reader->comp_info[ci];
    countComponent(reader, coefficients[ci], component, counts.dc[component.dc_tbl_no],
                   counts.ac[component.ac_tbl_no]);
  }
}

int JpegHuffmanTable::valueCount() const {
  int count = 0;
  for (int length = 1; length <= kLongestCode; ++length) count += bits[length];
  return count;
}

namespace {

// The symbol with the least nonzero frequency, the larger symbol on ties; -1 if none.
int leastFrequent(const uint64_t* frequency, int excluded) {
  int found = -1;
  uint64_t least = UINT64_MAX;
  for (int symbol = 0; symbol <= kReserved; ++symbol)
    if (frequency[symbol] && frequency[symbol] <= least && symbol != excluded) {
      least = frequency[symbol];
      found = symbol;
    }
  return found;
}

// Code sizes by repeatedly joining the two least frequent branches of the tree; each
// join lengthens every code of both branches by one bit (the chain of "others" links
// the symbols of a branch).
void codeSizes(const uint64_t counts[256], int* sizes) {
  uint64_t frequency[kReserved + 1];
  int others[kReserved + 1];
  std::copy(counts, counts + 256, frequency);
  frequency[kReserved] = 1;
  std::fill(others, others + kReserved + 1, -1);
  std::fill(sizes, sizes + kReserved + 1, 0);
  for (;;) {
    int first = leastFrequent(frequency, -1);
    int second = leastFrequent(frequency, first);
    if (second < 0) return;
    frequency[first] += frequency[second];
    frequency[second] = 0;
    for (++sizes[first]; others[first] >= 0; ++sizes[first]) first = others[first];
    others[first] = second;
    for (++sizes[second]; others[second] >= 0; ++sizes[second]) second = others[second];
  }
}

}  // namespace

JpegHuffmanTable optimalJpegTable(const uint64_t counts[256]) {
  int sizes[kReserved + 1];
  codeSizes(counts, sizes);
  // A tree of 257 leaves is at most 256 deep.
  int lengths[kReserved + 1] = {};
  int longest = 0;
  for (int symbol = 0; symbol <= kReserved; ++symbol)
    if (sizes[symbol]) {
      ++lengths[sizes[symbol]];
      longest = std::max(longest, sizes[symbol]);
    }
  JpegHuffmanTable table;
  if (longest == 0) return table;  // nothing to code
  // Codes longer than 16 bits: a pair of them at the longest length becomes one code a
  // bit shorter, and a shorter code splits to make room for the pair's other member.
  for (int length = longest; length > kLongestCode; --length)
    while (lengths[length] > 0) {
      int shorter = length - 2;
      while (lengths[shorter] == 0) --shorter;
      lengths[length] -= 2;
      lengths[length - 1] += 1;
      lengths[shorter + 1] += 2;
      lengths[shorter] -= 1;
    }
  // The reserved symbol's code goes: one of the longest codes is dropped.
  int length = std::min(longest, kLongestCode);
  while (lengths[length] == 0) --length;
  --lengths[length];
  for (int n = 1; n <= kLongestCode; ++n) table.bits[n] = static_cast<uint8_t>(lengths[n]);
  // Symbols in order of code size, then value: the order the codes are assigned in.
  int next = 0;
  for (int size = 1; size <= longest; ++size)
    for (int symbol = 0; symbol < 256; ++symbol)
      if (sizes[symbol] == size) table.values[next++] = static_cast<uint8_t>(symbol);
  return table;
}
