#pragma once
// Optimal Huffman tables for baseline JPEG from the quantized coefficients: counting the
// symbols a scan codes, and the JPEG standard's procedure that turns counts into code
// lengths of at most 16 bits with the all-ones code left unused.
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// How often each DC and AC symbol occurs, per Huffman table number.
struct JpegSymbolCounts {
  uint64_t dc[NUM_HUFF_TBLS][256] = {};
  uint64_t ac[NUM_HUFF_TBLS][256] = {};

  void add(const JpegSymbolCounts& other);
};

// Adds the symbols of the single interleaved baseline scan of the reader's coefficients
// (as jpeg_read_coefficients returned them), coded from its start with every DC
// prediction at 0 (as after a restart), each component with its table numbers. The
// blocks that fill an MCU past the image's edge are counted as the library codes them
// when it writes coefficients: the previous block's DC, no AC. Library errors raise
// the reader's error exit.
void countJpegSymbols(j_decompress_ptr reader, jvirt_barray_ptr* coefficients, JpegSymbolCounts& counts);

// A table in the file's form: bits[n] codes of n bits (bits[0] unused), then the symbols
// in code order.
struct JpegHuffmanTable {
  uint8_t bits[17] = {};
  uint8_t values[256] = {};
  int valueCount() const;
};

// The optimal table for the counts (symbols with no count get no code).
JpegHuffmanTable optimalJpegTable(const uint64_t counts[256]);
