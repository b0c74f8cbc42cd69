// qelhost: shows a page and hosts the controls that it embeds.
#include <glib.h>

#include "host/page_window.h"
#include "platform/com/classes.h"
#include "platform/os/command_line.h"
#include "platform/os/signals.h"

namespace qel::host {
namespace {

bool IsUrl(const std::string& page) {
    return page.find("://") != std::string::npos;
}

std::string CheckPage(const std::string& page) {
    return IsUrl(page) ? "" : CLI::ExistingFile(page);
}

std::string UrlOf(const std::string& page) {
    if (IsUrl(page)) return page;
    const std::unique_ptr<char, DeleteWith<g_free>> url(
        g_filename_to_uri(std::filesystem::absolute(page).c_str(), nullptr, nullptr));
    return url.get();
}

void Show(const std::string& page) {
    const PageWindow window(UrlOf(page));
    PumpMessagesUntil([&] { return !window.IsOpen() || window.Failure() || QuitRequested(); });
    if (window.Failure()) throw std::runtime_error(*window.Failure());
}

void Require(HRESULT result, const Path& module, std::string_view what) {
    if (Succeeded(result)) return;
    throw std::runtime_error(fmt::format("{} can't be {}: 0x{:08X}", module.string(), what, uint32_t(result)));
}

int Run(int argc, char** argv) {
    std::string page;
    Path toRegister;
    Path toUnregister;
    CLI::App app("Shows a web page and hosts the controls that it embeds.", "qelhost");
    app.add_option("PAGE", page, "A file or a URL")->check(CheckPage);
    app.add_option("--register", toRegister, "Enter this module's classes in the registry")->check(CLI::ExistingFile);
    app.add_option("--unregister", toUnregister, "Take them out again")->check(CLI::ExistingFile);
    app.require_option(1);
    if (const auto exitCode = ParseCommandLine(app, argc, argv)) return *exitCode;

    try {
        if (!toRegister.empty()) Require(com::RegisterModule(toRegister), toRegister, "registered");
        if (!toUnregister.empty()) Require(com::UnregisterModule(toUnregister), toUnregister, "unregistered");
        if (!page.empty()) Show(page);
    } catch (const std::runtime_error& error) {
        LogError("qelhost: {}", error.what());
        return kExitFailure;
    }
    return 0;
}

}  // namespace
}  // namespace qel::host

int main(int argc, char** argv) {
    qel::CatchQuitSignals();
    return qel::host::Run(argc, argv);
}
