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
// Behind a database's name, the files in which SQLite keeps what is not yet in the database itself: the log that it
// writes ahead, that log's index, and the journal of a file not yet in that mode. They go where the file goes.
inline constexpr std::array<std::string_view, 3> kDatabaseCompanionSuffixes{"-wal", "-shm", "-journal"};
// Ends the name of an ad's file on its way into the database.
inline constexpr std::string_view kAdFileSuffix = ".ad";

}  // namespace qel
