// Owners for what GStreamer hands out, and its start.
#pragma once

#include <gst/gst.h>

#include <memory>

#include "platform/os/owners.h"

namespace qel::media {

template <typename T>
using GstPtr = std::unique_ptr<T, DeleteWith<gst_object_unref>>;
using GstMessagePtr = std::unique_ptr<GstMessage, DeleteWith<gst_message_unref>>;
using GstCapsPtr = std::unique_ptr<GstCaps, DeleteWith<gst_caps_unref>>;
using GErrorPtr = std::unique_ptr<GError, DeleteWith<g_error_free>>;

// Only the first call in a process does anything.
inline bool StartGStreamer() {
    return gst_init_check(nullptr, nullptr, nullptr) != FALSE;
}

// Null when the element isn't installed.
inline GstPtr<GstElement> MakeElement(const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    return GstPtr<GstElement>(element != nullptr ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr);
}

}  // namespace qel::media
