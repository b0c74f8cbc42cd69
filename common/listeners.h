// How a worker tells its owner of something. Listeners are called on the worker's thread and take no lock: they are set
// up before the worker starts.
#pragma once

#include <any>
#include <set>
#include <string>

#include "platform/os/window.h"

namespace qel {

// Notices in the shape of window messages: what isn't a number travels as the payload.
class IMessageListener {
public:
    virtual ~IMessageListener() = default;

    virtual int OnMessage(const Message& notice) = 0;
    virtual const std::string& GetName() const = 0;
    virtual void SetName(std::string name) = 0;
};

// Keeps the last notice.
class CMessageListener : public IMessageListener {
public:
    int OnMessage(const Message& notice) override;
    const std::string& GetName() const override { return m_name; }
    void SetName(std::string name) override { m_name = std::move(name); }

    const Message& LastMessage() const { return m_lastMessage; }

private:
    std::string m_name;
    Message m_lastMessage;
};

// Forwards each notice to a window. A worker that is being stopped doesn't wait for the answer.
class CWindowMessageListener : public CMessageListener {
public:
    enum class Mode { Send = 0, Post = 1 };

    void SetTarget(HWND window, Mode mode);
    int OnMessage(const Message& notice) override;

private:
    HWND m_window{};
    Mode m_mode = Mode::Send;
};

// Events with a code, a number, and a detail whose type the code fixes.
class IUpdateListener {
public:
    virtual ~IUpdateListener() = default;

    virtual int OnEvent(uint32_t code, int32_t w, const std::any& l) = 0;
    virtual bool IsInterested(uint32_t code) const = 0;
};

class CUpdateListener : public IUpdateListener {
public:
    void AddCode(uint32_t code) { m_codes.insert(code); }
    bool IsInterested(uint32_t code) const override { return m_codes.contains(code); }
    int OnEvent(uint32_t /*code*/, int32_t /*w*/, const std::any& /*l*/) override { return 0; }

private:
    std::set<uint32_t> m_codes;
};

class CCallbackUpdateListener : public CUpdateListener {
public:
    using Callback = std::function<void(uint32_t code, int32_t w, const std::any& l)>;

    explicit CCallbackUpdateListener(Callback callback = {}) : m_callback(std::move(callback)) {}

    // -1 without a callback.
    int OnEvent(uint32_t code, int32_t w, const std::any& l) override;

private:
    Callback m_callback;
};

}  // namespace qel
