// A shared object whose entry point hands out no descriptor: a module of invalid format.
class ModuleDesc;
extern "C" __attribute__((visibility("default"))) ModuleDesc* GetQXRDesc() { return nullptr; }
