#pragma once
// The vector forms of the seam passes that this processor runs, each of which the tests
// hold against the plain form.
#include <vector>

#include "panorama/stitch.h"

inline std::vector<SeamKernel> vectorKernels() {
  std::vector<SeamKernel> kernels = {SeamKernel::sse2};
  if (__builtin_cpu_supports("avx2")) kernels.push_back(SeamKernel::avx2);
  if (bestSeamKernel() == SeamKernel::avx512) kernels.push_back(SeamKernel::avx512);
  return kernels;
}
