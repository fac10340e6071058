#pragma once
// What the bus and the host "MAIN" client ask of the application: exit, status text,
// scene hand-over, redraws. The application object stands behind them.
#include <memory>

#include "core/hostservices.h"

class CVistrelApp;

std::unique_ptr<lv::HostServices> makeHostServices(CVistrelApp& app);
