// The text console on the player port: one key, one command. It runs on the stream thread.
#pragma once

#include "engine/speer/swarm.h"
#include "engine/spsc/spengine.h"

namespace qel::engine {

// One turn of a client: runs the key that is waiting, if one is. A negative result ends the console.
int ServeConsole(Socket& client, Swarm& swarm, const spengine& engine);

struct ConsoleAnswer {
    std::string text;
    int result = 0;
};

// `readArgument` gives the bytes that are already waiting behind the key.
ConsoleAnswer console_dispatch(char key, const std::function<std::string()>& readArgument, Swarm& swarm,
                               const spengine& engine);

}  // namespace qel::engine
