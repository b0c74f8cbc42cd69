// A window that takes the engine's status messages, on the test's thread.
#pragma once

#include "engine/spsc/stream_status.h"
#include "tests/support/support.h"

namespace qel::test {

class StatusWindow {
public:
    HWND Handle() const { return m_window.Handle(); }

    // The codes that were posted since the last call, up to the next one with this code.
    std::vector<int> Await(engine::StatusCode code) {
        const auto next = [&] { return std::ranges::find(m_waiting, code, &engine::StreamStatus::code); };
        EXPECT_TRUE(PumpMessagesUntil([&] { return next() != m_waiting.end(); }, kPatience)) << int(code);
        std::vector<int> codes;
        while (!m_waiting.empty() && (codes.empty() || m_last.code != code)) {
            m_last = m_waiting.front();
            m_waiting.erase(m_waiting.begin());
            codes.push_back(int(m_last.code));
        }
        return codes;
    }

    // The status that was awaited, and its argument.
    const engine::StreamStatus& Last() const { return m_last; }
    template <typename T>
    const T& Argument() const {
        return std::get<T>(m_last.argument);
    }

private:
    std::vector<engine::StreamStatus> m_waiting;
    engine::StreamStatus m_last;
    Window m_window{[this](const Message& message) {
        m_waiting.push_back(*message.Payload<engine::StreamStatus>());
        return 0;
    }};
};

}  // namespace qel::test
