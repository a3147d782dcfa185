#pragma once
// One connected TCP stream of the remote-control link, read and written
// with the system calls straight from the event loop. QTcpSocket's
// buffered read costs a size query, a copy and a signal per message, about
// a fifth of what a reply takes on 127.0.0.1. What the kernel does not
// take at once waits here and goes when the socket is writable. Owns its
// descriptor. Main thread.

#include <QObject>
#include <QSocketNotifier>

#include <cstddef>
#include <string>

class ZVOLinkStream : public QObject {
    Q_OBJECT

public:
    // The descriptor of a connected stream socket; made non-blocking here.
    explicit ZVOLinkStream(int descriptor, QObject* parent = nullptr);
    ~ZVOLinkStream() override;

    // What one read takes, at most capacity bytes: the count read, 0 when
    // nothing more has arrived, -1 once the peer has gone or the stream
    // failed (then ended() follows from the loop).
    long read(char* buffer, std::size_t capacity);
    // Sends what the kernel takes now and keeps the rest; false once the
    // stream has failed.
    bool write(const char* bytes, std::size_t length);
    // Bytes written and not yet taken by the kernel.
    std::size_t bytesToWrite() const { return pending_.size() - pendingAt_; }

    // Closes the descriptor now, as an abort does; nothing more is signalled.
    void close();

    // The peer's numeric address (IPv4 where it is one mapped into IPv6).
    std::string peerAddress() const;
    static std::string peerAddressOf(int descriptor);

Q_SIGNALS:
    // Bytes have arrived (or the end): read until read() answers 0 or -1.
    void readable();
    // Everything written has left for the kernel.
    void drained();
    // The peer closed the stream or it failed; reported once, queued.
    void ended();

private:
    void fail();
    void flushPending();

    int descriptor_;
    QSocketNotifier readNotifier_;
    QSocketNotifier writeNotifier_;
    std::string pending_;
    std::size_t pendingAt_ = 0;
    bool failed_ = false;
};
