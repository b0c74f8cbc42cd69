/*
 * Gives the tests a local web site, an engine that runs in rounds and outside commands for looking
 * at the results. Site reduces each request to a key and looks up the answer a test stored under
 * it. Downloads collects the engine's notices and lets the test take them one by one. Both lock
 * their data, because requests and notices come in while the test's thread is at work.
 */
#include "tests/ads/rig.h"

#include <dlfcn.h>

#include <random>

#include "platform/os/hex.h"
#include "platform/os/text.h"

namespace qel::ads {
namespace {

// Services send their XML in a form field, and the space after each element name keeps a longer
// name from matching.
std::string KeyOf(const test::HttpRequest& request) {
    if (request.method == "GET") return request.path;
    const std::string& text = request.fields.at("xmltext");
    if (text.starts_with("<X_GET_AD_VERSION_LIST ")) return "version";
    if (text.starts_with("<X_GET_AD_INFO_LIST ")) return "info";
    // Finds the end of the opening tag and reads up to the next one, so
    // "<FILE_TYPE>OTHER</FILE_TYPE>" gives "OTHER".
    const size_t start = text.find('>', text.find("<FILE_TYPE>")) + 1;
    return text.substr(start, text.find('<', start) - start);
}

std::mutex refusalMutex;
std::function<bool()> refusal;

}  // namespace
}  // namespace qel::ads

// Takes the place of the library's own for this program, which links the HTTP client statically.
extern "C" void* curl_easy_init() {
    // RTLD_NEXT skips this program's own definition; an ordinary lookup could find this function
    // again and recurse without end.
    static auto* const library = reinterpret_cast<void* (*)()>(::dlsym(RTLD_NEXT, "curl_easy_init"));
    {
        // The condition runs under the lock, so it must not call RefuseHttpHandles, which would
        // deadlock. The lock is released before the library's own function runs.
        const std::scoped_lock lock(qel::ads::refusalMutex);
        if (qel::ads::refusal && qel::ads::refusal()) return nullptr;
    }
    return library();
}

namespace qel::ads {

void RefuseHttpHandles(std::function<bool()> when) {
    // Once this returns, no thread is still inside the old function, so a test may then let go of
    // whatever that function refers to.
    const std::scoped_lock lock(refusalMutex);
    refusal = std::move(when);
}

Path Folder(std::string_view name) {
    MakeFolders(test::Root() / name);
    return test::Root() / name;
}

Texts FilesIn(const Path& folder) {
    Texts files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(folder));
    }
    // The directory iterator promises no order, so the tests could not compare the list without
    // this.
    std::ranges::sort(files);
    return files;
}

void MountSmallDisk(const Path& folder) {
    test::Output({"mount", "-t", "tmpfs", "-o", "size=128k", "none", folder});
}

void Unmount(const Path& folder) {
    // A lazy unmount detaches the folder at once, even if a file on it is still open.
    test::Output({"umount", "--lazy", folder});
}

std::string Sql(const std::string& query) {
    // Waits up to 30 seconds for a lock held by the program under test instead of failing at once.
    return std::string(Trim(test::Output({"sqlite3", "-cmd", ".timeout 30000", Folder("user") / "QEL", query})));
}

std::string StoredFile(uint32_t fileId) {
    // Segments are binary and could contain line breaks themselves; as hex, each row stays on one
    // line.
    const std::string rows =
        Sql(fmt::format("select hex(segment) from file_content where file_id = {} order by segment_id", fileId));
    std::string bytes;
    for (const auto row : Split(rows, '\n')) bytes += AsText(HexToBytes(row));
    return bytes;
}

std::string Noise(size_t size, uint32_t seed) {
    // The standard fixes this generator's sequence, so a given seed yields the same bytes in each
    // run.
    std::minstd_rand random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char(random());
    return bytes;
}

ServiceRecord ServerAt(uint16_t port, std::string path) {
    return MakeServiceRecord({.host = "127.0.0.1", .port = port, .path = std::move(path)});
}

void Site::Put(const std::string& key, test::HttpAnswer answer) {
    const std::scoped_lock lock(m_mutex);
    m_answers[key] = std::move(answer);
}

std::string Site::PutFile(const std::string& path, std::string bytes) {
    Put(path, {std::move(bytes)});
    return Url(path);
}

void Site::PutVersions(std::string_view version, std::string_view elements) {
    Put("version", {fmt::format(R"(<{0} result="success" version="{1}"><R>60</R>{2}</{0}>)",
                                "X_GET_AD_VERSION_LIST_RESPONSE", version, elements)});
}

void Site::PutInfo(std::string_view elements) {
    Put("info", {fmt::format(R"(<{0} result="success">{1}</{0}>)", "X_GET_AD_INFO_LIST_RESPONSE", elements)});
}

void Site::PutList(const std::string& type, std::string_view elements, std::string_view attributes) {
    // The text before the root element and the capital SUCCESS make each list also check that the
    // reader skips the one and accepts the other.
    Put(type, {fmt::format(R"(junk<{0} result="SUCCESS" timestamp="1"><FILES type="{1}" {2}>{3}</FILES></{0}>)",
                           "X_GET_DOWNLOAD_FILE_LIST_RESPONSE", type, attributes, elements)});
}

std::vector<test::HttpRequest> Site::Requests(std::string_view key) const {
    auto requests = m_server.Requests();
    std::erase_if(requests, [&](const auto& request) { return KeyOf(request) != key; });
    return requests;
}

Texts Site::FileRequests() const {
    Texts paths;
    for (const auto& request : m_server.Requests()) {
        if (request.method == "GET") paths.push_back(request.path);
    }
    return paths;
}

// Hands out a copy, so a later Put can change the stored answer while this one is still being
// sent.
test::HttpAnswer Site::Answer(const test::HttpRequest& request) {
    const std::scoped_lock lock(m_mutex);
    const auto answer = m_answers.find(KeyOf(request));
    return answer != m_answers.end() ? answer->second : test::HttpAnswer{"no such page", 404};
}

int Downloads::OnMessage(const Message& notice) {
    EXPECT_EQ(notice.id, 0xF0001);
    const std::scoped_lock lock(m_mutex);
    m_notices.emplace_back(*notice.Payload<TaskId>(), DownloadStatus(notice.lParam));
    return 0;
}

std::pair<TaskId, DownloadStatus> Downloads::NextNotice() {
    const bool came = test::WaitUntil([this] {
        const std::scoped_lock lock(m_mutex);
        return !m_notices.empty();
    });
    // Reports a download that never ends as an error instead of reading from an empty queue.
    if (!came) throw std::runtime_error("no download finished");
    // The lock was free for a moment, but only this method removes notices, so the one seen above
    // is still there as long as a single thread calls it.
    const std::scoped_lock lock(m_mutex);
    const auto notice = m_notices.front();
    m_notices.pop_front();
    return notice;
}

// An empty task behind all others marks the end of each round.
void Downloads::Finish(const Owner& owner) {
    // With no attempts the marker ends without a transfer, and 99 sorts it behind the tests' own
    // tasks.
    constexpr CDownloadTask kMarker{.priority = 99, .attempts = 0};
    for (bool busy = true; std::exchange(busy, false);) {
        engine.Start();
        // A full queue refuses the marker until the running engine has taken a task off, hence the
        // start before it and the repeated tries.
        ASSERT_TRUE(test::WaitUntil([&] { return engine.AddTask(kMarker, std::make_unique<CHttpDownloader>()) == 0; }));
        std::vector<std::pair<TaskId, DownloadStatus>> round;
        for (auto notice = NextNotice(); notice.first != kMarker.id; notice = NextNotice()) round.push_back(notice);
        // Stopped before the owner hears of the results, so whatever it queues in reply waits for
        // the next round and is sorted by priority there.
        engine.Stop();
        for (const auto& [id, status] : round) owner(id, status);
        // A round that brought nothing but the marker ends the loop: one file that succeeds at
        // once takes two rounds.
        busy = !round.empty();
    }
}

}  // namespace qel::ads
