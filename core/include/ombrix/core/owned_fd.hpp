/*
 * Moving or releasing leaves -1 behind, so the reset() in the emptied object's destructor closes
 * nothing.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace ombrix::core {

// An open file descriptor, closed when the object goes. Move-only; -1 holds
// nothing.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        // Without this test a self-move would close the descriptor and end up holding -1.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() { reset(); }

    int get() const { return fd_; }
    // Closing the returned descriptor becomes the caller's job.
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        // A second reset() must not close a number the system has since reused.
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

}  // namespace ombrix::core
