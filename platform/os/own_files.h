// The files that the player keeps directly in its two data folders. Downloads go into the same folders, and must leave
// every one of these alone.
#pragma once

#include <array>
#include <string_view>

namespace qel {

inline constexpr std::string_view kConfigFileName = "defcfg.xml";
inline constexpr std::string_view kDeploymentFileName = "deployment.ini";
inline constexpr std::string_view kPeerIdFileName = "PID";
inline constexpr std::string_view kListCacheName = "ChannelList.xml";
inline constexpr std::string_view kPeerServicesCacheName = "PeerList.xml";
inline constexpr std::string_view kDownDatabaseName = "DownDatabase.Xml";
inline constexpr std::string_view kAdsDatabaseName = "QEL";

inline constexpr std::array kOwnFileNames{kConfigFileName,        kDeploymentFileName, kPeerIdFileName, kListCacheName,
                                          kPeerServicesCacheName, kDownDatabaseName,   kAdsDatabaseName};

// Behind the ads database's name, once the file is moved aside.
inline constexpr std::string_view kDamagedSuffix = ".damaged";
// Ends the name of an ad's file on its way into the database.
inline constexpr std::string_view kAdFileSuffix = ".ad";

}  // namespace qel
