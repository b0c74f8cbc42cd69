#include "tests/support/support.h"

#include <thread>

#include "platform/os/folders.h"
#include "platform/os/hex.h"

namespace qel::test {
namespace {

// Runs `command` with a file that holds `input` as its last argument.
std::string Filter(Command command, std::string_view input) {
    const TemporaryFolder folder;
    command.push_back(folder.Get() / "input");
    EXPECT_TRUE(ReplaceFile(command.back(), input));
    return Output(command);
}

std::string OpensslCipher(const char* direction, ByteView key, std::string_view input) {
    return Filter(
        {"openssl", "enc", direction, "-aes-256-cbc", "-K", BytesToHex(key), "-iv", std::string(32, '0'), "-in"},
        input);
}

}  // namespace

Path Root() {
    return EnvironmentVariable("QEL_ROOT").value();
}

Path Built(std::string_view name) {
    return ProgramFolder().parent_path() / "bin" / name;
}

bool WaitUntil(const std::function<bool()>& condition, Milliseconds limit) {
    const Milliseconds deadline = SystemClock().Ticks() + limit;
    while (!condition()) {
        if (SystemClock().Ticks() >= deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

Bytes Hex(std::string_view digits) {
    std::string packed(digits);
    std::erase_if(packed, [](char c) { return c == ' ' || c == '\n'; });
    Bytes bytes = HexToBytes(packed);
    EXPECT_EQ(bytes.size() * 2, packed.size()) << "not hexadecimal: " << digits;
    return bytes;
}

std::string Output(const Command& command) {
    ProcessResult result = RunCommand(command, 4 * kPatience);
    EXPECT_EQ(result.exitCode, 0) << testing::PrintToString(command);
    return std::move(result.output);
}

std::string OpensslEncipher(ByteView key, std::string_view plain) {
    return OpensslCipher("-e", key, plain);
}

std::string OpensslDecipher(ByteView key, std::string_view enciphered) {
    return OpensslCipher("-d", key, enciphered);
}

std::string OpensslSha512(std::string_view bytes) {
    return Filter({"openssl", "dgst", "-sha512", "-binary"}, bytes);
}

bool ManualClock::Sleep(Milliseconds duration, std::stop_token stop) {
    Advance(duration);
    std::this_thread::sleep_for(50us);  // lets the threads and sockets that the sleeper waits for move too
    return !stop.stop_requested();
}

}  // namespace qel::test
