// What tests know about test_control.so: a rectangle of one colour that writes the steps of its life into a diary.
#pragma once

#include <string>

#include "platform/os/folders.h"

namespace qel::test {

inline constexpr const char* kTestControlModule = "test_control.so";
inline constexpr std::string_view kSafeClass = "5AFE0000-0000-4000-8000-000000000001";
inline constexpr std::string_view kUnsafeClass = "5AFE0000-0000-4000-8000-000000000002";

inline Path DiaryFile() {
    return Path(EnvironmentVariable("QEL_ROOT").value()) / "diary";
}

inline std::string Diary() {
    return ReadFile(DiaryFile()).value_or("");
}

}  // namespace qel::test
