// A FIFO in place of a file a run writes, to hold the run in the middle of
// its reading without any timing: the gate opens the reading end first (so
// the run's non-blocking open for writing finds a reader) and shrinks the
// pipe to one page, so that the run's first large write fills it and waits
// until the test reads. Once bytes have come the run is known to be under
// way and held; the test then signals it and drains the gate to its end
// (the run closing the file).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace testsupport {

class FifoGate {
public:
    explicit FifoGate(const std::string& path) {
        if (mkfifo(path.c_str(), 0600) != 0) return;
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && fcntl(fd_, F_SETPIPE_SZ, 4096) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FifoGate() {
        if (fd_ >= 0) close(fd_);
    }
    FifoGate(const FifoGate&) = delete;
    FifoGate& operator=(const FifoGate&) = delete;

    bool ready() const { return fd_ >= 0; }

    // Waits until the run has written its first bytes (false after `limit`).
    bool WaitForBytes(std::chrono::seconds limit = std::chrono::seconds(120)) {
        return readUntil([this] { return !bytes_.empty(); }, limit);
    }
    // Reads until the run has closed the file; false after `limit`.
    bool Drain(std::chrono::seconds limit = std::chrono::seconds(120)) {
        return readUntil([this] { return closed_; }, limit);
    }
    const std::string& bytes() const { return bytes_; }

private:
    template <typename Done>
    bool readUntil(Done done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char block[65536];
        while (!done()) {
            if (fd_ < 0 || std::chrono::steady_clock::now() >= deadline) return false;
            pollfd p{fd_, POLLIN, 0};
            poll(&p, 1, 50);
            const ssize_t n = read(fd_, block, sizeof block);
            if (n > 0) {
                bytes_.append(block, static_cast<std::size_t>(n));
            } else if (n == 0 && !bytes_.empty()) {
                // No writer any more: before the first bytes that is only
                // the run not having opened the file yet.
                closed_ = true;
            } else if (n == 0) {
                usleep(20000);
            }
        }
        return true;
    }

    int fd_ = -1;
    std::string bytes_;
    bool closed_ = false;
};

}  // namespace testsupport
