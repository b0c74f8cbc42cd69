// What the tests of ads and downloads share.
#pragma once

#include <fmt/core.h>
#include <gmock/gmock.h>

#include <deque>

#include "ads/downloads/download_engine.h"
#include "common/service_address.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace qel::ads {

using Texts = std::vector<std::string>;

// The ads database's files while a connection has it open: the file, the log it writes ahead and that log's index.
inline const Texts kOpenDatabase{"QEL", "QEL-shm", "QEL-wal"};

// A folder under the test's root, made on first use.
Path Folder(std::string_view name);
// Every file below the folder, by its relative path, in order.
Texts FilesIn(const Path& folder);
// Mounts a disk that holds 128 KiB.
void MountSmallDisk(const Path& folder);
void Unmount(const Path& folder);
// What the sqlite3 command makes of the ads database in the user folder.
std::string Sql(const std::string& query);
// An ad's segments, joined by the sqlite3 command.
std::string StoredFile(uint32_t fileId);
std::string Noise(size_t size, uint32_t seed = 1);

ServiceRecord ServerAt(uint16_t port, std::string path = "/service");

// While `when` holds, the HTTP library makes no transfer handle, as when it runs out of memory. An empty function ends
// that. Any thread may ask for a handle meanwhile.
void RefuseHttpHandles(std::function<bool()> when);

// A real web server whose answers a test sets. A file goes by its path; a service's request goes by "version", "info"
// or its FILE_TYPE. Anything else is a 404.
class Site {
public:
    void Put(const std::string& key, test::HttpAnswer answer);
    // Gives the file's URL.
    std::string PutFile(const std::string& path, std::string bytes);
    void PutVersions(std::string_view version, std::string_view elements);
    void PutInfo(std::string_view elements);
    void PutList(const std::string& type, std::string_view elements, std::string_view attributes = "");

    std::vector<test::HttpRequest> Requests(std::string_view key) const;
    Texts FileRequests() const;
    std::string Url(std::string_view path) const { return m_server.Url(path); }
    uint16_t Port() const { return m_server.Port(); }

private:
    test::HttpAnswer Answer(const test::HttpRequest& request);

    std::mutex m_mutex;
    std::map<std::string, test::HttpAnswer> m_answers;
    test::HttpServer m_server{[this](const test::HttpRequest& request) { return Answer(request); }};
};

// A real download engine whose notices are handed out on the test's own thread.
class Downloads : public CMessageListener {
public:
    using Owner = std::function<void(TaskId, DownloadStatus)>;

    explicit Downloads(size_t capacity = 100) : engine(capacity, *this) {}
    ~Downloads() override { engine.Stop(); }

    int OnMessage(const Message& notice) override;
    std::pair<TaskId, DownloadStatus> NextNotice();
    // Runs the engine until nothing is left to do, and leaves it stopped.
    void Finish(const Owner& owner);

    CDownloadEngine engine;

private:
    std::mutex m_mutex;
    std::deque<std::pair<TaskId, DownloadStatus>> m_notices;
};

}  // namespace qel::ads
