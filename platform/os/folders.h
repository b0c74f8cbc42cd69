// Where the system keeps things: under $QEL_ROOT when that is set, else in the user's XDG folders.
#pragma once

#include "platform/os/files.h"

namespace qel {

enum class Location {
    UserData,    // per-user application data
    CommonData,  // all-users application data, which holds the configuration
    Registry,
    Run,  // named objects
};

Path LocationPath(Location location);
Path LocationPathUnder(const Path& root, Location location);

// The player's own folder in one of the two application-data locations. It may not exist yet.
Path AppFolderIn(const Path& location);

// The folder that holds the running program.
Path ProgramFolder();

// None when the variable is unset or empty.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace qel
