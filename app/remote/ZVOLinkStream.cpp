/*
 * Moves bytes between one non-blocking socket and its owner, driven by two event-loop notifiers. A
 * write goes straight to the kernel, and only the remainder is queued, which turns on the write
 * notifier until flushPending has emptied the queue. A read error or end of stream, like a send
 * error, goes through fail(), which silences both notifiers and queues one ended(). The descriptor
 * itself stays open until close() or the destructor.
 */
#include "ZVOLinkStream.h"

#include <QHostAddress>
#include <QMetaObject>

#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

ZVOLinkStream::ZVOLinkStream(int descriptor, QObject* parent)
    : QObject(parent),
      descriptor_(descriptor),
      readNotifier_(descriptor, QSocketNotifier::Read),
      writeNotifier_(descriptor, QSocketNotifier::Write)
{
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    // Without TCP_NODELAY a small message could be held back until earlier data is acknowledged.
    const int one = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // An idle socket is nearly always writable, so this notifier would fire without pause if left
    // on with nothing pending.
    writeNotifier_.setEnabled(false);
    connect(&readNotifier_, &QSocketNotifier::activated, this, &ZVOLinkStream::readable);
    connect(&writeNotifier_, &QSocketNotifier::activated, this, &ZVOLinkStream::flushPending);
}

ZVOLinkStream::~ZVOLinkStream() { close(); }

void ZVOLinkStream::close()
{
    if (descriptor_ < 0)
        return;
    // Makes later reads and writes answer as failed instead of using the closed descriptor. The
    // notifiers go off before the close because the kernel may reuse the number at once.
    failed_ = true;
    readNotifier_.setEnabled(false);
    writeNotifier_.setEnabled(false);
    ::close(descriptor_);
    descriptor_ = -1;
}

long ZVOLinkStream::read(char* buffer, std::size_t capacity)
{
    if (failed_)
        return -1;
    const ssize_t n = ::recv(descriptor_, buffer, capacity, MSG_DONTWAIT);
    if (n > 0)
        return static_cast<long>(n);
    // Nothing to read yet, or an interrupted call, is no failure. A count of 0 falls through to
    // fail(): the peer has closed its side.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    fail();
    return -1;
}

bool ZVOLinkStream::write(const char* bytes, std::size_t length)
{
    if (failed_)
        return false;
    std::size_t sent = 0;
    // With older bytes still pending, a direct send would overtake them, so new bytes join the
    // queue. A write the kernel takes whole emits no drained(); callers see that from
    // bytesToWrite() being 0.
    if (bytesToWrite() == 0) {
        const ssize_t n = ::send(descriptor_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            fail();
            return false;
        }
        sent = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // If the kernel takes 60 of 100 bytes, the last 40 wait; if it takes none, all 100 do.
    if (sent < length) {
        pending_.append(bytes + sent, length - sent);
        writeNotifier_.setEnabled(true);
    }
    return true;
}

void ZVOLinkStream::flushPending()
{
    while (bytesToWrite() > 0) {
        const ssize_t n =
            ::send(descriptor_, pending_.data() + pendingAt_, bytesToWrite(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return;
            fail();
            return;
        }
        // Sent bytes stay in pending_ and are only skipped: after 4 of 10, pendingAt_ is 4 and
        // bytesToWrite() is 6.
        pendingAt_ += static_cast<std::size_t>(n);
    }
    pending_.clear();
    pendingAt_ = 0;
    writeNotifier_.setEnabled(false);
    // Emitted last, with the queue already reset, so a slot may write again from inside it.
    emit drained();
}

void ZVOLinkStream::fail()
{
    if (failed_)
        return;
    failed_ = true;
    readNotifier_.setEnabled(false);
    writeNotifier_.setEnabled(false);
    // From the loop: the reader that met the end is still on the stack, and
    // whoever hears of it may delete this stream.
    QMetaObject::invokeMethod(this, &ZVOLinkStream::ended, Qt::QueuedConnection);
}

std::string ZVOLinkStream::peerAddress() const { return peerAddressOf(descriptor_); }

std::string ZVOLinkStream::peerAddressOf(int descriptor)
{
    if (descriptor < 0)
        return {};
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return {};
    const QHostAddress address(reinterpret_cast<const sockaddr*>(&storage));
    bool mapped = false;
    // mapped is also true for a plain IPv4 address, so both forms print as dotted IPv4; other IPv6
    // addresses keep their own form.
    const quint32 v4 = address.toIPv4Address(&mapped);
    return (mapped ? QHostAddress(v4) : address).toString().toStdString();
}
