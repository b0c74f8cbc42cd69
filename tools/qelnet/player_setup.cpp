/*
 * Builds both files as text from the web server's endpoint, then writes them to the app's folder
 * under the common data location of `options.root`. The configuration gives the locator's server,
 * port and path; the deployment file names the same host as peer, home page, time server, address
 * server and route probe.
 */
#include "tools/qelnet/player_setup.h"

#include <fmt/core.h>

#include "platform/os/folders.h"
#include "platform/os/own_files.h"
#include "tools/qelnet/lineup.h"

namespace qel::qelnet {

void WritePlayerSetup(const Options& options, Endpoint web) {
    const std::string host = web.address.ToString();
    const std::string defcfg = fmt::format(R"(<config app="QELPlayer" ver="1">
  <Locator server="{}" port="{}" url="{}"/>
</config>
)",
                                           host, web.port, kLocatorPath);
    // The built-in peer service is where a player looks for the broker before the channel service has named one.
    const std::string deployment = fmt::format(R"([hosts]
peer = {0}

[pages]
home = http://{0}:{1}/

[engine]
time_servers = {0}
address_servers = {0}
route_probe = {0}
ssdp_address = 127.0.0.1:1900
)",
                                               host, web.port);

    const Path folder = AppFolderIn(LocationPathUnder(options.root, Location::CommonData));
    // The chain stops at the first step that fails, so the configuration may already be replaced
    // when the deployment file can't be written.
    if (!MakeFolders(folder) || !ReplaceFile(folder / kConfigFileName, defcfg) ||
        !ReplaceFile(folder / kDeploymentFileName, deployment)) {
        throw std::runtime_error(fmt::format("can't write to {}", folder.native()));
    }
}

}  // namespace qel::qelnet
