#pragma once
// A remote-control peer for tests and benchmarks: a plain TCP client on
// 127.0.0.1 that writes the frames a test builds byte by byte and records
// every read of its own thread with its arrival time, so that a read holds
// what arrived together, whatever the test's event loop is doing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tsl::test {

class RemoteTestPeer {
public:
    struct Read {
        std::string bytes;
        std::chrono::steady_clock::time_point at;
    };

    // Connects at once; connected() says whether it did.
    explicit RemoteTestPeer(std::uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return;
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connected_ = true;
        reader_ = std::thread([this] { readAll(); });
    }

    ~RemoteTestPeer()
    {
        close();
        if (fd_ >= 0)
            ::close(fd_);
    }

    RemoteTestPeer(const RemoteTestPeer&) = delete;
    RemoteTestPeer& operator=(const RemoteTestPeer&) = delete;

    bool connected() const { return connected_; }

    // One write of one message.
    bool send(const std::string& bytes) const
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Leaves: the link sees the end of its stream.
    void close()
    {
        if (fd_ >= 0)
            shutdown(fd_, SHUT_RDWR);
        if (reader_.joinable())
            reader_.join();
    }

    std::vector<Read> reads() const
    {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    std::size_t readCount() const
    {
        std::lock_guard lock(mutex_);
        return reads_.size();
    }
    // The link closed the connection (or refused it).
    bool closedByLink() const { return ended_; }

private:
    void readAll()
    {
        char buffer[8192];
        for (;;) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            std::lock_guard lock(mutex_);
            reads_.push_back({std::string(buffer, static_cast<std::size_t>(n)), std::chrono::steady_clock::now()});
        }
        ended_ = true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::atomic<bool> ended_ {false};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<Read> reads_;
};

} // namespace tsl::test
