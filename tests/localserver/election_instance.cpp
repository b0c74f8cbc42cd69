// One running instance for the election's tests. It prints "port N" whenever the served port that it knows changes.
// SIGTERM ends its master-instance thread, while its handles stay open until it is killed.
#include "localserver/master_instance.h"
#include "platform/os/folders.h"
#include "platform/os/log.h"
#include "platform/os/signals.h"
#include "platform/os/worker.h"

int main() {
    using namespace qel;
    CatchQuitSignals();
    const Path dataFolder = LocationPath(Location::UserData);
    MakeFolders(dataFolder);

    localserver::CInstanceManager instances;
    Worker thread;
    thread.Start("master-instance", [&](std::stop_token stop) {
        localserver::MasterInstanceThread(
            instances, [] { Log("update cycle started"); }, dataFolder, {}, stop);
    });
    for (uint16_t known = 0; !WaitForQuit(20ms);) {
        if (const uint16_t port = instances.GetPort(); port != std::exchange(known, port)) Log("port {}", port);
    }
    thread.Stop();
    Log("thread ended");
    SystemClock().Sleep(1h, {});
}
