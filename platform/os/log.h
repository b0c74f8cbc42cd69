// The log: plain lines without levels. Any thread may write; each line goes out whole and flushed.
#pragma once

#include <fmt/core.h>

#include <cstdio>

namespace qel {

// Ends the line unless the text does.
void WriteLogLine(std::FILE* stream, std::string text);

template <typename... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    WriteLogLine(stdout, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    WriteLogLine(stderr, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace qel
