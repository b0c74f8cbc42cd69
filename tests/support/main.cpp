// Every test program runs as root of its own user, network and mount namespaces, with nothing but loopback. So tests
// may use fixed ports side by side, and nothing that they send leaves the machine. Each test gets an empty QEL_ROOT.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/folders.h"
#include "platform/os/log.h"
#include "platform/os/process.h"

namespace qel {
namespace {

constexpr const char* kInsideMark = "QEL_TEST_ISOLATED";

// For the restarted program and for all that it starts. Options that are set already go last, and so hold.
void UseSuppressions(const char* variable, std::string_view file) {
    const std::string options = fmt::format("suppressions='{}/{}':print_suppressions=0:{}", QEL_SUPPORT_FOLDER, file,
                                            EnvironmentVariable(variable).value_or(""));
    ::setenv(variable, options.c_str(), 1);
}

[[noreturn]] void RestartInNamespaces(int argc, char** argv) {
    ::setenv(kInsideMark, "1", 1);
    ::setenv("PATH", (EnvironmentVariable("PATH").value_or("/usr/bin") + ":/usr/sbin").c_str(), 1);
    for (const char* name : {"QEL_DEPLOYMENT", "DISPLAY", "WAYLAND_DISPLAY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    UseSuppressions("LSAN_OPTIONS", "lsan.supp");
    UseSuppressions("TSAN_OPTIONS", "tsan.supp");
    std::vector<const char*> command{"unshare", "-rnm", "sh", "-c", R"(ip link set lo up && exec "$@")", "sh"};
    command.insert(command.end(), argv, argv + argc + 1);
    ::execvp(command[0], const_cast<char**>(command.data()));
    LogError("unshare can't be run: {}", std::strerror(errno));
    std::exit(1);
}

class FreshRoot : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        ::setenv("QEL_ROOT", m_root.emplace().Get().c_str(), 1);
    }
    void OnTestEnd(const testing::TestInfo& /*test*/) override { m_root.reset(); }

    std::optional<TemporaryFolder> m_root;
};

// GoogleTest skips every case of a suite whose SetUpTestSuite failed, and ctest counts a skip as no failure. No case is
// skipped on purpose here, so such a suite ends the program with a failure before its first case is reported.
class NoSkippedSuite : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        if (!suite || !suite->ad_hoc_test_result().Failed()) return;
        std::fflush(stdout);
        std::fprintf(stderr, "The set-up of %s failed, so none of its cases can run\n", suite->name());
        std::_Exit(1);
    }
};

}  // namespace
}  // namespace qel

int main(int argc, char** argv) {
    if (!qel::EnvironmentVariable(qel::kInsideMark)) qel::RestartInNamespaces(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleMock(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(std::make_unique<qel::NoSkippedSuite>().release());
    listeners.Append(std::make_unique<qel::FreshRoot>().release());
    return RUN_ALL_TESTS();
}
