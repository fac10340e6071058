// SANE's 'test' backend reads in a thread that its cancel ends at once, wherever it
// is: what that thread had allocated stays behind. Not ours to report; the rest of
// SANE's memory stays reachable, as the test programs keep SANE resident (see
// saneconfig.h). Exported (sane_leaks.dynlist), so the sanitizer finds it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libsane-test\n";
}
