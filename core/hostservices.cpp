#include "core/hostservices.h"

namespace lv {
namespace {
HostServices g_default;
HostServices* g_installed = nullptr;
}  // namespace

HostServices& hostServices() { return g_installed ? *g_installed : g_default; }
void setHostServices(HostServices* services) { g_installed = services; }
}  // namespace lv
