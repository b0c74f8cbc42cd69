#include "engine/speer/rates.h"

#include <algorithm>

#include "platform/os/log.h"

namespace qel::engine {
namespace {

struct Smoothing {
    Milliseconds period;
    uint64_t samples;  // a new rate counts as one of so many
};

constexpr Smoothing kSlotSmoothing{1500ms, 30};
constexpr Smoothing kConnectionSmoothing{1000ms, 8};

bool Measure(RateMeter& meter, uint32_t now, Smoothing smoothing) {
    if (!meter.measuredAt) meter.measuredAt = now;
    const Milliseconds elapsed = Elapsed(*meter.measuredAt, now);
    if (elapsed < smoothing.period) return false;

    const uint64_t rate = (meter.total - meter.measuredTotal) * 1000 / uint64_t(elapsed.count());
    meter.current = uint32_t(std::min<uint64_t>(rate, UINT32_MAX));
    meter.smoothed = uint32_t(((smoothing.samples - 1) * meter.smoothed + meter.current) / smoothing.samples);
    meter.peak = std::max(meter.peak, meter.current);
    meter.measuredTotal = meter.total;
    meter.measuredAt = now;
    return true;
}

}  // namespace

void UpdateSlotRates(Rates& rates, uint32_t now) {
    if (Measure(rates.upload, now, kSlotSmoothing)) {
        Log("GLOBAL uploadRate={}\tupSum={}", rates.upload.current, rates.upload.total);
    }
    if (Measure(rates.download, now, kSlotSmoothing)) {
        Log("GLOBAL downloadRate={}\tdnSum={}", rates.download.current, rates.download.total);
    }
}

void UpdateConnectionRates(Rates& rates, uint32_t now) {
    Measure(rates.upload, now, kConnectionSmoothing);
    // A peer that has just begun to deliver is trusted at once with what it has shown.
    const bool wasIdle = rates.download.smoothed == 0;
    if (Measure(rates.download, now, kConnectionSmoothing) && wasIdle) rates.download.smoothed = rates.download.current;
}

}  // namespace qel::engine
