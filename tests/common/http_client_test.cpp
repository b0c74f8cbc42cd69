/*
 * Runs CHttpClient and PostForm against small local servers that answer, cut off, stall or stay
 * silent. A client is given its target by Init, either a file or a buffer measured in KiB, and
 * then performs Get or Post, after which its data and figures can be read. The blocking calls run
 * in std::async where the case has to move the clock or request a stop meanwhile.
 */
#include "common/http_client.h"

#include <future>

#include "common/form_post.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace qel {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::HttpServer;

// The handler holds its own copy of the answer, because it is called long after this function's
// parameter is gone.
HttpServer Answering(HttpAnswer answer) {
    return HttpServer([answer](const HttpRequest&) { return answer; });
}

TEST(FormPost, SendsTheEncodedTextAsThePlayer) {
    const HttpServer server = Answering({.body = "<ok/>"});

    EXPECT_EQ(PostForm(server.Url("/svc"), "<Az 9=\"/\t\xC3\xA9\">", {}), "<ok/>");
    const HttpRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    // Letters and digits stay, the space turns into a plus sign, and the other bytes become
    // lower-case %xx. The accented letter is two UTF-8 bytes and so gives two escapes.
    EXPECT_EQ(request.body, "xmltext=%3cAz+9%3d%22%2f%09%c3%a9%22%3e");
    EXPECT_EQ(request.userAgent, "QELPlayer 2.3.5.3");
}

TEST(HttpClient, DecodesAGzipAnswer) {
    const std::string packed = test::Output({"sh", "-c", "printf 'plain text' | gzip"});
    const HttpServer server = Answering({.body = packed, .headers = {{"Content-Encoding", "gzip"}}});
    EXPECT_EQ(PostForm(server.Url("/"), "", {}), "plain text");
}

TEST(HttpClient, TakesAnAnswerOnlyWhenItIsShorterThanTheBuffer) {
    // With a buffer of 1 KiB, 1023 bytes are the most that fit; the 1024 bytes served further down
    // already fail.
    const std::string longest(1023, 'x');
    const HttpServer fits = Answering({.body = longest});
    CHttpClient client;
    client.Init(nullptr, 1);
    EXPECT_EQ(client.Get(fits.Url("/"), {}), 0);
    EXPECT_EQ(client.Data(), longest);
    EXPECT_EQ(client.DataLength(), longest.size());

    // What came before the chunk that didn't fit stays.
    const HttpServer overflows = Answering({.body = longest + "y"});
    client.Init(nullptr, 1);
    EXPECT_EQ(client.Get(overflows.Url("/"), {}), kHttpFailed);
    // How much was kept depends on how the answer was split into chunks, so only an upper bound
    // and a matching beginning can be expected.
    EXPECT_LE(client.DataLength(), longest.size());
    EXPECT_TRUE(longest.starts_with(client.Data()));
}

TEST(HttpClient, AnErrorPageIsAnAnswerAndOutlivesTheHandle) {
    const HttpServer server = Answering({.body = "gone", .status = 404});
    CHttpClient client;
    client.Init(nullptr, 1);
    EXPECT_EQ(client.Get(server.Url("/"), {}), 0);
    EXPECT_EQ(client.ResponseCode(), 404);
    EXPECT_EQ(client.ContentLengthDownload(), 4);
    EXPECT_EQ(server.Requests().at(0).method, "GET");

    // Cleanup drops the handle but not the received data. Requests and transfer figures then
    // report kHttpNoHandle.
    client.Cleanup();
    EXPECT_EQ(client.Data(), "gone");
    EXPECT_EQ(client.Post(server.Url("/"), {}), kHttpNoHandle);
    EXPECT_EQ(client.SizeDownload(), kHttpNoHandle);
}

TEST(HttpClient, WritesToAFileAndFailsWhenTheFileIsFull) {
    const std::string body(100'000, 'x');
    const HttpServer server = Answering({.body = body});
    const Path path = test::Root() / "file";
    // On Linux, writes to /dev/full fail for lack of space. The body is larger than a usual stdio
    // buffer, so the failure shows up during the transfer and not only at closing.
    for (const auto& [target, result] : {std::pair(path, 0), {"/dev/full", kHttpFailed}}) {
        const File file = OpenFile(target, "wb");
        CHttpClient client;
        client.Init(file.get(), 0);
        EXPECT_EQ(client.Get(server.Url("/"), {}), result);
        EXPECT_EQ(client.DataLength(), 0);
    }
    EXPECT_EQ(ReadFile(path), body);
}

TEST(HttpClient, FailsOnADeadPortACutAnswerAndAnyOtherScheme) {
    // Three ways to fail: an answer that ends before its announced length, a port where nothing
    // listens, and a scheme other than HTTP.
    const HttpServer cutting = Answering({.body = "12345678", .ending = HttpAnswer::Ending::CutHalfway});
    for (const std::string& url : {cutting.Url("/"), {"http://127.0.0.1:1/"}, {"file:///etc/passwd"}}) {
        CHttpClient client;
        client.Init(nullptr, kAnswerKibibytes);
        EXPECT_EQ(client.Get(url, {}), kHttpFailed) << url;
    }
}

TEST(HttpClient, GivesUpOnAServerThatStaysSilent) {
    const test::SilentServer server;
    test::ManualClock clock;
    CHttpClient client({}, clock);
    client.Init(nullptr, 1);
    auto result = std::async([&] { return client.Get("http://127.0.0.1:" + std::to_string(server.Port()), {}); });
    // The clock may move only after the request has reached the server; time that passes earlier
    // might not count towards the stall limit.
    ASSERT_TRUE(test::WaitUntil([&] { return server.HasCaller(); }));

    // The default limit is 30 seconds of silence: after 29 the call is still waiting, and one more
    // second ends it.
    clock.Advance(29s);
    EXPECT_EQ(result.wait_for(250ms), std::future_status::timeout);
    clock.Advance(1s);
    EXPECT_EQ(result.get(), kHttpFailed);
}

TEST(HttpClient, AStopAbortsInMidTransfer) {
    const HttpServer server =
        Answering({.body = std::string(100'000, 'x'), .ending = HttpAnswer::Ending::StallHalfway});
    const Path path = test::Root() / "file";
    const File file = OpenFile(path, "wb");
    std::stop_source stop;
    // With an hour allowed for stalling, only the stop request can end this transfer in reasonable
    // time.
    CHttpClient client({.stall = 1h});
    client.Init(file.get(), 0);
    auto result = std::async([&] { return client.Get(server.Url("/"), stop.get_token()); });
    // Bytes in the file prove that the transfer is under way. An ASSERT would return before the
    // stop is requested, and the future's destructor would then wait for the stalled call.
    EXPECT_TRUE(test::WaitUntil([&] { return std::filesystem::file_size(path) > 0; }));

    stop.request_stop();
    EXPECT_EQ(result.get(), kHttpFailed);
}

}  // namespace
}  // namespace qel
