// The two building blocks of resource ownership: a deleter made from a C function, and a file descriptor.
#pragma once

#include <unistd.h>

#include <utility>

namespace qel {

// `std::unique_ptr<CURL, DeleteWith<curl_easy_cleanup>>`
template <auto Release>
struct DeleteWith {
    template <typename T>
    void operator()(T* resource) const {
        Release(resource);
    }
};

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }

    explicit operator bool() const { return m_fd >= 0; }
    int Get() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace qel
