/*
 * Builds networks out of Linux network namespaces, which are held open by descriptors and joined
 * by veth pairs. Host::Inside() moves the calling thread into a host's namespace and an Excursion
 * brings it back; Start() and Run() go through it, so their child processes inherit the namespace.
 * Lab wires the hosts up by running scripts in them that way, with m_internet routing between the
 * public ones.
 */
#include "tools/netlab/netlab.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sched.h>

#include <system_error>

namespace qel::netlab {
namespace {

// Outside the reserved ranges, with which a UPnP gateway would refuse to work. No packet leaves the lab.
constexpr Ipv4Address kPublicNetwork{0x0B000000};   // 11.0.0.0
constexpr Ipv4Address kPublicGateway{0x0B00FFFE};   // 11.0.255.254
constexpr Ipv4Address kComputerInside{0xC0A80102};  // 192.168.1.2
constexpr int kHomePrefixLength = 16;
constexpr int kAlonePrefixLength = 32;

// The doubled braces are for fmt. A packet from outside that answers nothing has no translation,
// so it counts as meant for the router itself and meets the guard in the input hook.
constexpr const char* kRouterScript = R"(
ip address add {inside}/{prefix} dev lan0
echo 1 > /proc/sys/net/ipv4/ip_forward
nft -f - <<'END'
table ip router {{
    chain translate {{ type nat hook postrouting priority 100; oifname eth0 masquerade {flags}; }}
    chain guard {{ type filter hook input priority 0; iifname eth0 ct state new drop; }}
}}
END
)";

void Check(bool succeeded, const char* step) {
    if (!succeeded) throw std::system_error(errno, std::generic_category(), step);
}

// A network namespace belongs to a thread, hence thread-self and not self, which would give the
// main thread's.
Descriptor CurrentNamespace() {
    Descriptor current(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
    Check(bool(current), "opening a network namespace");
    return current;
}

// Takes the thread back to where it was.
class Excursion {
public:
    ~Excursion() { ::setns(m_origin.Get(), CLONE_NEWNET); }

private:
    Descriptor m_origin = CurrentNamespace();
};

}  // namespace

Host::Host() {
    const Excursion excursion;
    Check(::unshare(CLONE_NEWNET) == 0, "making a network namespace");
    m_namespace = CurrentNamespace();
    Run("ip link set lo up");
}

void Host::Inside(const std::function<void()>& work) const {
    const Excursion excursion;
    Check(::setns(m_namespace.Get(), CLONE_NEWNET) == 0, "entering a network namespace");
    work();
}

Process Host::Start(const Command& command, const ProcessOptions& options) const {
    std::optional<Process> process;
    Inside([&] { process.emplace(command, options); });
    return std::move(*process);
}

std::string Host::Run(const std::string& script) const {
    ProcessResult result;
    Inside([&] { result = RunCommand({"sh", "-ec", "PATH=$PATH:/usr/sbin\n" + script}); });
    if (result.exitCode != 0) throw std::runtime_error("this failed in the network lab: " + script);
    return result.output;
}

void Host::BlockUdp() const {
    DropIncoming("ip protocol udp");
}

void Host::LosePackets(int percent) const {
    // The number runs from 0 to 99, so 20 percent drops 0 to 19. A second call adds another rule:
    // 20 twice loses 36 percent, as 0.8 * 0.8 = 0.64 get through.
    DropIncoming(fmt::format("numgen random mod 100 < {}", percent));
}

void Host::LimitUpload(int kilobitsPerSecond) const {
    Run(fmt::format("tc qdisc add dev eth0 root tbf rate {}kbit burst 4kb latency 200ms", kilobitsPerSecond));
}

void Host::DropIncoming(const std::string& match) const {
    // The input hook sees packets for this host itself, not those that a router forwards.
    Run("nft 'table ip firewall { chain guard { type filter hook input priority 0; iifname eth0 " + match +
        " drop; }; }'");
}

// Not a bridge: there every host would remember every other as a neighbour, and all namespaces share one table of
// neighbours, which by default is full with a swarm of 32.
Lab::Lab() {
    m_internet.Run(
        fmt::format("ip address add {} dev lo; echo 1 > /proc/sys/net/ipv4/ip_forward", kPublicGateway.ToString()));
}

void Lab::Plug(Host& host, Ipv4Address address, int prefixLength, const Host& upstream, const std::string& port) {
    host.m_address = address;
    // The ip command doesn't inherit the descriptor, which closes on exec, so it finds the
    // namespace through this process's /proc entry.
    upstream.Run(fmt::format("ip link add {} up type veth peer name eth0 netns /proc/{}/fd/{}", port, ::getpid(),
                             host.m_namespace.Get()));
    host.Run(fmt::format("ip address add {}/{} dev eth0; ip link set eth0 up", address.ToString(), prefixLength));
}

Host& Lab::AddHost() {
    // A deque keeps references to its elements valid as it grows at the end, which Home relies on.
    Host& host = m_hosts.emplace_back();
    const std::string port = fmt::format("port{}", ++m_publicHosts);
    Plug(host, {kPublicNetwork.value + m_publicHosts}, kAlonePrefixLength, m_internet, port);
    m_internet.Run(fmt::format("ip route add {} dev {}", host.Address().ToString(), port));
    // With a /32 address the gateway lies in no subnet of the host; onlink makes the kernel accept
    // it all the same.
    host.Run(fmt::format("ip route add default via {} dev eth0 onlink", kPublicGateway.ToString()));
    return host;
}

Home Lab::AddHome(Translation translation) {
    Host& router = AddHost();
    Host& computer = m_hosts.emplace_back();
    // This makes lan0, so it must come before the script that gives lan0 its address.
    Plug(computer, kComputerInside, kHomePrefixLength, router, "lan0");
    router.Run(fmt::format(kRouterScript, fmt::arg("inside", kRouterInside.ToString()),
                           fmt::arg("prefix", kHomePrefixLength),
                           fmt::arg("flags", translation == Translation::RandomPorts ? "fully-random" : "")));
    computer.Run("ip route add default via " + kRouterInside.ToString());
    return {router, computer};
}

}  // namespace qel::netlab
