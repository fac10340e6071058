// A stand-in render engine file for the program's start-up tests: it hands out a
// descriptor through GetRenderDesc, which is all the engine search asks of a file.
extern "C" __attribute__((visibility("default"))) void* GetRenderDesc() {
  static int descriptor;
  return &descriptor;
}
