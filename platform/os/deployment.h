// What differs between operators. It is read once and handed down; by default a player talks only to this machine.
#pragma once

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/os/address.h"
#include "platform/os/files.h"

namespace qel {

class CIniReader;

using CipherKey = std::array<std::byte, 32>;

struct Deployment {
    static constexpr const char* kThisMachine = "127.0.0.1";

    // The built-in default server of each kind.
    struct Hosts {
        std::string locator = kThisMachine;
        std::string user = kThisMachine;
        std::string channel = kThisMachine;
        std::string peer = kThisMachine;
        std::string time = kThisMachine;
        std::string stun = kThisMachine;
        std::string upgrade = kThisMachine;
        std::string message = kThisMachine;
        std::string subscription = kThisMachine;
        std::string pages = kThisMachine;
        std::string adTrack = kThisMachine;
        std::string stream = kThisMachine;
    };

    struct Pages {
        std::string home = "http://127.0.0.1/";
        std::string flashCodebase = "http://127.0.0.1/flash.cab";
    };

    struct Keys {
        Keys();  // each is the well-known service key until the operator sets its own

        CipherKey service;
        CipherKey streamRequest;
        CipherKey adReport;
    };

    struct Engine {
        std::vector<std::string> timeServers{kThisMachine};     // up to six, tried in order
        std::vector<std::string> addressServers{kThisMachine};  // likewise
        std::string clientId = "00000001";                      // eight digits
        Ipv4Address routeProbe{0x01010101};                     // the outward interface leads here; nothing is sent
        Endpoint ssdpAddress{{0xEFFFFFFA}, 1900};               // 239.255.255.250
        std::string consolePhrase;                              // empty: no console
    };

    Hosts hosts;
    Pages pages;
    Keys keys;
    Engine engine;
};

// Names the file and the key, never the value, which may be a secret.
class DeploymentError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// From $QEL_DEPLOYMENT, else from deployment.ini in the all-users data folder if there is one. Both throw
// DeploymentError.
Deployment LoadDeployment();
Deployment ParseDeployment(const CIniReader& ini, const Path& file);

}  // namespace qel
