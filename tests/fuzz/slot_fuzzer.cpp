// A live slot, and a script of what reaches it. Each step is a byte that says who speaks, a length, and the bytes.
#include "engine/speer/scheduler.h"
#include "engine/speer/upkeep.h"
#include "engine/spsc/broker_call.h"
#include "engine/spsc/console.h"
#include "tests/engine/speer/scripted_sio.h"

using namespace qel;
using namespace qel::engine;

namespace {

// The first three values are also indexes into wires, so they must stay first and match its size;
// ConsoleClient and Time have no wire.
enum Speaker { AcceptedPeer, OutgoingPeer, Broker, ConsoleClient, Time, SpeakerCount };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::byte* data, size_t size) {
    std::array<test::Wire, 3> wires;
    // A constant in place of random numbers lets the same input take the same course again.
    Swarm swarm{.now = test::kRingSetUpTime, .random = [] { return 1U; }};
    speer_conn_new(swarm, std::make_unique<test::ScriptedSio>(wires[AcceptedPeer]), ConnectionKind::Accepted);
    speer_conn_new(swarm, std::make_unique<test::ScriptedSio>(wires[OutgoingPeer]), ConnectionKind::Outgoing);
    BrokerCall call(std::make_unique<test::ScriptedSio>(wires[Broker]), BrokerCall::Purpose::Peers);
    BrokerLink link;
    sptime clock;
    const spengine engine{.clock = clock};

    ByteReader script({data, size});
    for (int steps = 0; steps < 64 && script.Remaining() > 0; ++steps) {
        // A byte of 7 gives 7 % 5 = 2, the broker.
        const int speaker = script.U8() % SpeakerCount;
        const ByteView bytes = script.Take(script.U8());
        if (speaker == Time) {
            // Only the number of bytes counts here, not their values: 30 bytes move now on by
            // 3000.
            swarm.now += uint32_t(100 * bytes.size());
        } else if (speaker != ConsoleClient) {
            wires[speaker].incoming.push_back(ToBytes(bytes));
        } else if (!bytes.empty()) {
            // The first byte is the command and the rest its argument. The check for empty bytes
            // above is what allows subspan(1) and bytes[0].
            const auto argument = [bytes] { return std::string(AsText(bytes.subspan(1))); };
            console_dispatch(char(bytes[0]), argument, swarm, engine);
        }
        // Everything is served after each step, so one speaker's bytes can be acted on before the
        // next one speaks.
        call.Serve(swarm, link, swarm.now);
        ServePeers(swarm);
        if (!spbuf_update(swarm.stream, swarm.now)) break;
        spbuf_SCHEDULE(swarm);
        DropSilentPeers(swarm);
    }
    return 0;
}
