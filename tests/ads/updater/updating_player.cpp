// updating_player PORT FOLDER SECONDS: updates the folder from the services on that port, over and over, until it is
// killed. Its clock starts at that time.
#include "ads/updater/update_manager.h"
#include "platform/os/text.h"
#include "tests/ads/fast_clock.h"

int main(int argc, char** argv) {
    using namespace qel;
    if (argc != 4) return 2;
    const ServiceRecords servers{
        MakeServiceRecord({.host = "127.0.0.1", .port = uint16_t(LeadingInt(argv[1])), .path = "/service"})};
    ads::FastClock clock{std::chrono::seconds(LeadingInt64(argv[3]))};
    ads::CUpdateManager manager(clock);
    manager.Init(nullptr, "US", servers, servers, argv[2], argv[2]);
    manager.Start();
    ::pause();
}
