// The other process of the named-object tests: it makes one object of each kind and holds them until it is killed.
#include "platform/os/log.h"
#include "platform/os/named_objects.h"
#include "platform/os/signals.h"

int main() {
    using namespace qel;
    const auto mutex = NamedMutex::CreateOwned("test/mutex");
    const auto section = NamedSection::Create("test/section", 2);
    section.View()[1] = std::byte{42};
    auto event = NamedEvent::Create("test/event");
    event.Pulse();
    Log("holding");
    WaitForQuit(5min);
}
