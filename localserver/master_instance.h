// What every control runs on a Worker of its own, from window creation to final release.
#pragma once

#include <functional>

#include "localserver/instance_manager.h"
#include "platform/os/deployment.h"

namespace qel::localserver {

inline constexpr const char* kElectionName = "DAZIDEDOZU_MUTEXT_OBJECT";

// Waits in the election until this instance is the master, then starts the update cycle (on this thread) and runs the
// local media server on the ads database in `dataFolder` until it is stopped. The thread must end when this returns,
// because its end is what hands the mastership on.
void MasterInstanceThread(CInstanceManager& instances, const std::function<void()>& startUpdateCycle,
                          const Path& dataFolder, const Deployment& deployment, std::stop_token stop);

}  // namespace qel::localserver
