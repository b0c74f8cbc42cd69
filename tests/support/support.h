// What most tests need.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "platform/os/bytes.h"
#include "platform/os/clock.h"
#include "platform/os/process.h"

namespace qel::test {

// How long a test waits for what should happen at once. Only a failing test ever waits it out.
inline constexpr Milliseconds kPatience = 30s;

// This test's QEL_ROOT: empty at its start and removed at its end.
Path Root();

// A program or module of this build.
Path Built(std::string_view name);

[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, Milliseconds limit = kPatience);

// Bytes written out by hand: Hex("00 18 46 ff").
Bytes Hex(std::string_view digits);

// The standard output of an outside tool, which must succeed.
std::string Output(const Command& command);

// AES-256-CBC with a zero IV, and SHA-512, by the openssl command.
std::string OpensslEncipher(ByteView key, std::string_view plain);
std::string OpensslDecipher(ByteView key, std::string_view enciphered);
std::string OpensslSha512(std::string_view bytes);

// Moves only when it is told to, or when somebody sleeps on it.
class ManualClock : public Clock {
public:
    Milliseconds Ticks() const override { return Milliseconds(m_ticks); }
    Milliseconds WallTime() const override { return Ticks() + Milliseconds(m_wallOffset); }
    bool Sleep(Milliseconds duration, std::stop_token stop) override;

    void Advance(Milliseconds duration) { m_ticks += duration.count(); }
    void SetWallTime(Milliseconds time) { m_wallOffset = (time - Ticks()).count(); }

private:
    std::atomic<int64_t> m_ticks = 1'000'000;
    std::atomic<int64_t> m_wallOffset = 1'700'000'000'000;
};

}  // namespace qel::test
