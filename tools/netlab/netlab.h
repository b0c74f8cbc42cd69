// Small internets for tests and the benchmark, made of network namespaces. The program must be root of its own user
// namespace (`unshare -rn`). Everything ends with its objects, and a step that fails throws std::runtime_error.
#pragma once

#include <deque>
#include <functional>

#include "platform/os/address.h"
#include "platform/os/process.h"

namespace qel::netlab {

// A computer with a network of its own. Its one way out is the interface "eth0".
class Host {
public:
    Host();

    Ipv4Address Address() const { return m_address; }

    // Runs `work` on the calling thread as if on this computer. The sockets, threads and processes that it makes stay
    // here afterwards.
    void Inside(const std::function<void()>& work) const;
    Process Start(const Command& command, const ProcessOptions& options = {}) const;
    // A shell script that must succeed, such as lines of `ip`, `tc` or `nft`. Gives its output.
    std::string Run(const std::string& script) const;

    void BlockUdp() const;
    // At random, of those that come in.
    void LosePackets(int percent) const;
    void LimitUpload(int kilobitsPerSecond) const;

private:
    friend class Lab;

    // Drops the incoming packets that an nftables expression matches.
    void DropIncoming(const std::string& match) const;

    Descriptor m_namespace;
    Ipv4Address m_address;
};

enum class Translation { KeepsPorts, RandomPorts };

// A computer behind a masquerading router, which lets nothing in that wasn't asked for.
struct Home {
    Host& router;  // its inner side is the interface "lan0", with the address kRouterInside
    Host& computer;
};

inline constexpr Ipv4Address kRouterInside{0xC0A80101};  // 192.168.1.1

// A router that plays the internet, and the hosts around it.
class Lab {
public:
    Lab();

    // With the next public address.
    Host& AddHost();
    Home AddHome(Translation translation = Translation::KeepsPorts);

private:
    // Gives `host` its "eth0", whose other end is `port` of `upstream`.
    static void Plug(Host& host, Ipv4Address address, int prefixLength, const Host& upstream, const std::string& port);

    Host m_internet;
    std::deque<Host> m_hosts;
    uint32_t m_publicHosts = 0;
};

}  // namespace qel::netlab
