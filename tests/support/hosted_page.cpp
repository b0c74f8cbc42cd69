#include "tests/support/hosted_page.h"

#include <fmt/core.h>

#include <sstream>
#include <tuple>

#include "platform/os/text.h"

namespace qel::test {
namespace {

// A script stays on offer until its result has come, so none is lost to a page that was just leaving.
constexpr const char* kDriver = R"(<script>
addEventListener('load', async () => {
    const run = script => {
        try {
            return String((0, eval)(script));
        } catch (error) {
            return 'threw ' + (error.number ? '0x' + (error.number >>> 0).toString(16).toUpperCase() : error);
        }
    };
    for (;;) {
        const offer = await (await fetch('/script', {cache: 'no-store'})).text();
        const cut = offer.indexOf(' ');
        if (cut > 0) await fetch('/result?number=' + offer.slice(0, cut), {method: 'POST', body: run(offer.slice(cut))});
    }
});
</script>)";

// The desktop must be in the environment before the server's threads exist.
std::string WithDesktop(std::string html) {
    UseDesktop();
    return html;
}

}  // namespace

void RegisterModule(std::string_view name) {
    Output({Built("qelhost"), "--register", Built(name)});
}

HostedPage::HostedPage(std::string html)
    : m_html(WithDesktop(std::move(html))),
      m_server(std::bind_front(&HostedPage::Serve, this)),
      m_host({Built("qelhost"), m_server.Url("/")}, {.logFile = m_folder.Get() / "log"}) {
    Evaluate("");
}

HostedPage::~HostedPage() {
    EXPECT_EQ(Quit(), 0);
    if (testing::Test::HasFailure()) fmt::print("qelhost printed:\n{}\n", Log());
}

std::string HostedPage::Evaluate(const std::string& script) {
    {
        const std::scoped_lock lock(m_mutex);
        ++m_number;
        m_script = script;
        m_result.reset();
    }
    // A page that never answers shows below as a missing result.
    std::ignore = WaitUntil([this] { return WaitingScript().empty() || !m_host.IsRunning(); }, 2 * kPatience);
    const std::scoped_lock lock(m_mutex);
    EXPECT_TRUE(m_result) << "the page didn't evaluate: " << script;
    return m_result.value_or("no result");
}

testing::AssertionResult HostedPage::Becomes(const std::string& script, std::string_view expected) {
    std::string value;
    const bool became = WaitUntil([&] { return (value = Evaluate(script)) == expected || !m_host.IsRunning(); });
    return testing::AssertionResult(became && value == expected) << script << " gives " << value;
}

Rect HostedPage::Box(const std::string& id) {
    std::istringstream numbers(
        Evaluate("(box => [box.x, box.y, box.width, box.height].map(Math.round).join(' '))(document.getElementById('" +
                 id + "').getBoundingClientRect())"));
    Rect box;
    EXPECT_TRUE(numbers >> box.x >> box.y >> box.width >> box.height) << numbers.str();
    return box;
}

std::optional<int> HostedPage::Quit(int signal) {
    m_host.Signal(signal);
    return m_host.Wait(kPatience);
}

std::string HostedPage::Log() const {
    return ReadFile(m_folder.Get() / "log").value_or("");
}

std::string HostedPage::WaitingScript() {
    const std::scoped_lock lock(m_mutex);
    return m_result ? "" : fmt::format("{} {}", m_number, m_script);
}

HttpAnswer HostedPage::Serve(const HttpRequest& request) {
    if (request.path == "/script") {
        // The page asks again for an empty offer, so that a script is never long in coming.
        std::ignore = WaitUntil([this] { return !WaitingScript().empty(); }, 200ms);
        return {.body = WaitingScript()};
    }
    if (request.path == "/result") {
        const std::scoped_lock lock(m_mutex);
        if (LeadingInt(request.fields.at("number")) == m_number) m_result = request.body;
        return {};
    }
    return {.body = (request.path == "/" ? m_html : "") + kDriver, .contentType = "text/html; charset=utf-8"};
}

}  // namespace qel::test
