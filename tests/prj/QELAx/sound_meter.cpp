/*
 * Registers a GStreamer audio sink that discards sound and keeps the level of the latest buffer
 * for each running sink. Render and Stop are called by GStreamer, on its own threads too, while
 * tests read through SoundLevel, so one mutex guards the shared map.
 */
#include "tests/prj/QELAx/sound_meter.h"

#include <gst/base/gstbasesink.h>

#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <vector>

#include "platform/media/gstreamer.h"

namespace qel::test {
namespace {

std::mutex levelsMutex;
std::map<GstBaseSink*, double> levels;

GstFlowReturn Render(GstBaseSink* sink, GstBuffer* buffer) {
    std::vector<float> samples(gst_buffer_get_size(buffer) / sizeof(float));
    gst_buffer_extract(buffer, 0, samples.data(), samples.size() * sizeof(float));
    const double energy = std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0);
    const std::scoped_lock lock(levelsMutex);
    // An empty buffer is skipped, as it would divide 0 by 0. A sine with a peak of 0.125 gives
    // 0.125 / √2, about 0.0884.
    if (!samples.empty()) levels[sink] = std::sqrt(energy / double(samples.size()));
    return GST_FLOW_OK;
}

gboolean Stop(GstBaseSink* sink) {
    const std::scoped_lock lock(levelsMutex);
    // Without this a finished clip would go on counting as the loudest sound.
    levels.erase(sink);
    return TRUE;
}

void InitClass(gpointer type, gpointer /*data*/) {
    // Render reads the bytes as floats, so no other sample format may be accepted.
    const media::GstCapsPtr caps(gst_caps_from_string("audio/x-raw, format=F32LE, layout=interleaved"));
    gst_element_class_add_pad_template(GST_ELEMENT_CLASS(type),
                                       gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps.get()));
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(type), "Meter", "Sink/Audio", "Measures sound", "Qel");
    GST_BASE_SINK_CLASS(type)->render = Render;
    GST_BASE_SINK_CLASS(type)->stop = Stop;
}

}  // namespace

void InstallSoundMeter() {
    media::StartGStreamer();
    // Static, because a type name can be registered once per process, while several tests install
    // the meter.
    static const GType type = g_type_register_static_simple(GST_TYPE_BASE_SINK, "SoundMeter", sizeof(GstBaseSinkClass),
                                                            InitClass, sizeof(GstBaseSink), nullptr, GTypeFlags{});
    // A rank above primary puts it ahead of ordinary sinks in automatic choice.
    gst_element_register(nullptr, "soundmeter", 2 * GST_RANK_PRIMARY, type);
}

double SoundLevel() {
    const std::scoped_lock lock(levelsMutex);
    double loudest = 0;
    for (const auto& [sink, level] : levels) loudest = std::max(loudest, level);
    return loudest;
}

}  // namespace qel::test
