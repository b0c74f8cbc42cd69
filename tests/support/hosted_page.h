// A page in a real qelhost on the test's desktop. A script at the page's end fetches what the test wants evaluated.
#pragma once

#include <mutex>

#include "tests/support/desktop.h"
#include "tests/support/http_server.h"

namespace qel::test {

// `qelhost --register` of a module of this build, in this test's root.
void RegisterModule(std::string_view name);

class HostedPage {
public:
    // Serves `html` as "/", and "/blank" as a page to leave for. Returns when the page has loaded.
    explicit HostedPage(std::string html);
    // Fails the test unless qelhost quits with exit code 0.
    ~HostedPage();

    // The script's value as text, or what it threw: "threw 0x80004005" for a failed HRESULT, else "threw " and the
    // exception's text. Variables declared with `var` stay for later scripts.
    std::string Evaluate(const std::string& script);
    // Evaluates again and again until the script gives `expected`.
    [[nodiscard]] testing::AssertionResult Becomes(const std::string& script, std::string_view expected);
    // Where the element with that id is on the screen.
    Rect Box(const std::string& id);

    // Sends the signal and waits for the exit code.
    std::optional<int> Quit(int signal = SIGTERM);
    Process& Host() { return m_host; }
    // All that qelhost has printed.
    std::string Log() const;

private:
    HttpAnswer Serve(const HttpRequest& request);
    std::string WaitingScript();

    const std::string m_html;
    const TemporaryFolder m_folder;

    std::mutex m_mutex;
    int m_number = 0;  // of the latest script
    std::string m_script;
    std::optional<std::string> m_result = "";

    HttpServer m_server;
    Process m_host;
};

}  // namespace qel::test
