// How a program learns that it should end.
#pragma once

#include "platform/os/clock.h"

namespace qel {

// From now on SIGINT, SIGTERM and SIGHUP only ask the program to quit, and SIGPIPE is ignored. Call it first in main().
void CatchQuitSignals();

// Any thread may ask; true from the first such signal on.
bool WaitForQuit(Milliseconds limit);

inline bool QuitRequested() {
    return WaitForQuit(0ms);
}

}  // namespace qel
