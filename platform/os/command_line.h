// What every program does with its arguments: --help, and one clear line for a bad one.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "platform/os/log.h"

namespace qel {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The exit code when the program should end here.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        LogError("{}: {} (see --help)", app.get_name(), error.what());
        return kExitUsage;
    }
    return std::nullopt;
}

}  // namespace qel
