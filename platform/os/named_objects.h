// Mutexes, events and memory that all processes of one user share by name. An object ends with its last handle,
// however its holders end. A handle belongs to one thread at a time; one that couldn't be had is false.
#pragma once

#include <stop_token>

#include "platform/os/shared_file.h"

namespace qel {

class NamedObject {
public:
    explicit operator bool() const { return m_file != nullptr; }
    // Whether this handle made the object.
    bool Created() const { return m_file && m_file->Created(); }

protected:
    std::unique_ptr<SharedFile> m_file;
};

enum class WaitResult {
    Acquired,
    Abandoned,  // acquired from an owner that ended without releasing it
    Pulsed,
    Busy,
    Stopped,
    Failed,
};

// Owned by a thread, which may acquire it more than once. Closing a handle releases nothing.
class NamedMutex : public NamedObject {
public:
    // A mutex that this call makes is owned by the calling thread; one that existed is only opened.
    static NamedMutex CreateOwned(std::string_view name);
    static NamedMutex Open(std::string_view name);

    // Acquired, Abandoned, Busy or Failed.
    WaitResult TryAcquire();
    // False unless the calling thread owns it.
    bool Release();
};

class NamedEvent : public NamedObject {
public:
    static NamedEvent Create(std::string_view name);

    // Wakes every other handle once. A holder that is between two waits at that moment doesn't miss it.
    void Pulse();
    // Whether it was pulsed since this handle last asked.
    bool TakePulse();

private:
    uint32_t m_pulsesSeen = 0;
};

class NamedSection : public NamedObject {
public:
    // A new section is zeroed.
    static NamedSection Create(std::string_view name, size_t size);

    std::span<std::byte> View() const;

private:
    size_t m_size = 0;
};

// Waits for whichever comes first; the mutex wins a tie. Never gives Busy.
WaitResult WaitForEither(NamedMutex& mutex, NamedEvent& event, std::stop_token stop);

}  // namespace qel
