// A tiny module for the loader tests.
extern "C" __attribute__((visibility("default"))) int dynlibSampleValue() { return 42; }
