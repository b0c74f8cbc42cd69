// The benchmark's cases. Each runs its own trials, on any thread, and throws std::runtime_error when it can't.
#pragma once

#include "tools/bench/table.h"

namespace qel::bench {

inline constexpr size_t kSwarmSize = 50;

// On a sound network (fair_weather.cpp).

Rows MeasureSwarm();
// The same rows from ten viewers, in under a minute.
Rows MeasureQuickly();
Rows MeasureScaling();
Rows MeasureLongWatch();

// When things go wrong (bad_weather.cpp).

Rows MeasureLoss();
Rows MeasureChurn();
Rows MeasureSlowUploads();
Rows MeasureMixedNetworks();
Rows MeasureBrokerOutage();

}  // namespace qel::bench
