#pragma once
// The AVX-512 form of the seam passes (see seamBandSums and seamBandTotal in stitch.h),
// kept in a file of its own: only processors with AVX-512 (F, BW and VL) run it.
#include <cstdint>

#include "panorama/stitch.h"

bool avx512SeamKernelRuns();
void avx512BandSums(const SeamSpan* spans, int count, int64_t sum[3]);
int64_t avx512BandTotal(const SeamSpan* spans, int count, const int32_t mean[3]);
