#pragma once
// libjpeg source and destination managers over CVFile, 4096 bytes at a time.
#include <cstdio>

#include <jpeglib.h>

class CVFile;

// An empty file raises the library's empty-input error; a file that ends early gets a
// premature-end warning and an inserted end-of-image marker.
void useVFileSource(j_decompress_ptr decompressor, CVFile* file);
// A short write raises the library's file-write error; the end flushes the file.
void useVFileDestination(j_compress_ptr compressor, CVFile* file);
