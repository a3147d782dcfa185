/*
 * Runs one remote-control link at a time, either accepted by the listening server or opened by
 * connectToService. Both ways end in adopt, which wraps the descriptor in a stream, and opened,
 * which withdraws the advertisement. Incoming bytes go through readMessages to the listener;
 * outgoing messages wait in a queue that writeNext empties one by one, with a gap after each has
 * left. Whatever ends the link passes through closeStreams, and setup then advertises again while
 * the server listens. Listener and delegate may reset the link from inside a call, so the code
 * checks the current stream again afterwards.
 */
#include "ZVOBonjourConnection.h"

#include "DnsSdService.h"
#include "UserDefaults.h"
#include "ZVOBonjourConnectionDelegate.h"
#include "ZVOBonjourConnectionListener.h"
#include "ZVOLinkStream.h"
#include "ZVORemoteDiagnostics.h"
#include "ZVORemoteFraming.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <array>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The format must hold exactly one %c, for the message's type. The flush makes the line appear at
// once even when the output is a pipe.
void sayType(const char* format, char type)
{
    std::printf(format, type);
    std::fflush(stdout);
}

int messageGapMs()
{
    const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    // An unset key is told apart from a stored 0, which means no gap at all. Stored values are
    // held to 0 to 10000 ms.
    if (defaults.objectForKey(ZVORemoteControlMessageGapKey).isNone())
        return ZVORemoteControlDefaultGapMs;
    return static_cast<int>(std::clamp<std::int64_t>(defaults.integerForKey(ZVORemoteControlMessageGapKey), 0, 10000));
}

// Hands each accepted descriptor over as it is, before any QTcpSocket
// wraps it.
class DescriptorServer : public QTcpServer {
public:
    DescriptorServer(std::function<void(int)> accepted, QObject* parent)
        : QTcpServer(parent),
          accepted_(std::move(accepted))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { accepted_(static_cast<int>(descriptor)); }

private:
    std::function<void(int)> accepted_;
};

} // namespace

ZVOBonjourConnection::ZVOBonjourConnection(std::unique_ptr<tsl::DnsSdService> advertiser, QObject* parent)
    : QObject(parent),
      advertiser_(std::move(advertiser))
{
    gapTimer_.setSingleShot(true);
    gapTimer_.setTimerType(Qt::PreciseTimer);
    connect(&gapTimer_, &QTimer::timeout, this, &ZVOBonjourConnection::writeNext);
    // The delegate hears of the start when the name is registered, not when the server begins to
    // listen.
    advertiser_->setEvents({
        [this](const std::string& name) {
            std::printf("Remote control advertised as \"%s\" at port %u\n", name.c_str(), unsigned(serverPort()));
            std::fflush(stdout);
            if (delegate_)
                delegate_->connectionServerDidStart(this);
        },
        [](const std::string& message) { ZVORemoteSay("Remote control is not advertised: %s\n", message); },
    });
}

ZVOBonjourConnection::~ZVOBonjourConnection() { closeStreams(); }

bool ZVOBonjourConnection::initialize()
{
    type_ = std::string(ServiceType);
    if (!server_) {
        server_ = new DescriptorServer([this](int descriptor) { acceptConnection(descriptor); }, this);
    }
    if (!server_->isListening()) {
        const tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
        const std::string addressText = defaults.stringForKey(ZVORemoteControlAddressKey);
        QHostAddress address(QHostAddress::Any);
        // A mistyped address must not widen the listener to every interface.
        if (!addressText.empty() && !address.setAddress(QString::fromStdString(addressText))) {
            ZVORemoteSay("Remote control address is not an address: %s\n", addressText);
            return false;
        }
        const std::int64_t port = defaults.integerForKey(ZVORemoteControlPortKey);
        // Port 0 lets the system choose a free one. A setting outside 1 to 65535, such as 70000,
        // is turned into 0 before the cast could cut it to another port.
        if (!server_->listen(address, port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0)) {
            ZVORemoteSay("Remote control cannot listen: %s\n", server_->errorString().toStdString());
            return false;
        }
        // Published once in the object's life; after stop or a connection, the reregister in setup
        // brings the advertisement back.
        if (!published_) {
            published_ = true;
            advertiser_->publish(type_, std::string(ServiceDomain), serverPort());
        }
    }
    setup();
    return true;
}

// Ends listening and advertising but leaves an open connection alone. When that one ends, setup
// finds no listening server and does not advertise.
void ZVOBonjourConnection::stop()
{
    if (server_)
        server_->close();
    advertiser_->deregister();
}

// Returns the link to idle: whatever is open or being opened is closed, and a withdrawn
// advertisement is put back if peers can still connect.
void ZVOBonjourConnection::setup()
{
    closeStreams();
    if (isListening() && advertiser_->isDeregistered())
        advertiser_->reregister();
}

bool ZVOBonjourConnection::connectToService(const QString& host, std::uint16_t port)
{
    // Refused before setup, so a bad host or port does not cost the present connection.
    if (host.isEmpty() || port == 0)
        return false;
    // The old link goes without a connectionEnded to the delegate.
    if (hasConnection())
        setup();
    auto* socket = new QTcpSocket(this);
    connecting_ = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket, host] {
        if (socket != connecting_)
            return;
        // The stream takes a descriptor of its own; closing the socket's
        // leaves the connection open.
        const int descriptor = ::fcntl(static_cast<int>(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        // Cleared and disconnected before the abort, so that no signal from the abort can be taken
        // for a failed attempt.
        connecting_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (descriptor < 0) {
            ZVORemoteSay("Remote control cannot take the connection to %s\n", host.toStdString());
            ended();
            return;
        }
        adopt(descriptor);
        opened();
        if (listener_)
            listener_->connectionReadyForOutput(this);
        // Sends what was queued while the connection was still being made.
        writeNext();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket == connecting_)
            ended();
    });
    socket->connectToHost(host, port);
    return true;
}

bool ZVOBonjourConnection::isListening() const { return server_ && server_->isListening(); }

std::uint16_t ZVOBonjourConnection::serverPort() const { return server_ ? server_->serverPort() : 0; }

bool ZVOBonjourConnection::isConnected() const { return !stream_.isNull(); }

// Counts an attempt still under way, unlike isConnected. That is why sendMessage already queues
// during the attempt and acceptConnection already refuses.
bool ZVOBonjourConnection::hasConnection() const { return stream_ || connecting_; }

std::string ZVOBonjourConnection::peerAddress() const { return stream_ ? stream_->peerAddress() : std::string(); }

std::optional<std::string> ZVOBonjourConnection::registeredName() const { return advertiser_->registeredName(); }

void ZVOBonjourConnection::acceptConnection(int descriptor)
{
    if (hasConnection()) {
        // One connection at a time; the refused peer is nobody's news.
        ZVORemoteSay("Remote control refused a second connection from %s\n", ZVOLinkStream::peerAddressOf(descriptor));
        ::close(descriptor);
        return;
    }
    adopt(descriptor);
    // The delegate or the listener may close the link in its call. The guarded pointer turns null
    // if the stream is deleted, and the comparison below catches one that was replaced.
    const QPointer<ZVOLinkStream> stream = stream_;
    opened();
    if (delegate_)
        delegate_->connectionWasMade(this);
    // Read after the delegate, which may have installed the listener.
    if (listener_)
        listener_->connectionWasMade(this);
    if (listener_ && stream && stream == stream_)
        listener_->connectionReadyForOutput(this);
}

void ZVOBonjourConnection::adopt(int descriptor)
{
    auto* stream = new ZVOLinkStream(descriptor, this);
    stream_ = stream;
    // Read once per connection: a defaults look-up per message costs more
    // than the write it spaces.
    gapMs_ = messageGapMs();
    // Each handler remembers its own stream, so a late signal from a replaced one does not touch
    // its successor.
    connect(stream, &ZVOLinkStream::readable, this, [this, stream] {
        if (stream == stream_)
            readMessages();
    });
    connect(stream, &ZVOLinkStream::drained, this, [this, stream] {
        if (stream == stream_)
            written();
    });
    connect(stream, &ZVOLinkStream::ended, this, [this, stream] {
        if (stream == stream_)
            ended();
    });
}

void ZVOBonjourConnection::opened()
{
    // A socket opens both directions at once: the input's and the
    // output's open events. Once both are open, the advertisement goes.
    streamOpenCount_ = 2;
    // With the link taken, further peers would be refused, so the service is no longer offered.
    advertiser_->deregister();
}

// Reads until the stream has nothing more to give, handing each parsed message to the listener in
// order.
void ZVOBonjourConnection::readMessages()
{
    const QPointer<ZVOLinkStream> stream = stream_;
    std::array<char, ZVOMessageCapacity> buffer;
    while (stream && stream == stream_) {
        const long n = stream->read(buffer.data(), buffer.size());
        if (n <= 0)
            return;
        // Without a listener the bytes are still read and dropped, so one installed later does not
        // receive old messages.
        if (!listener_)
            continue;
        for (const ZVOReceivedMessage& message : ZVOParseMessage(buffer.data(), static_cast<std::size_t>(n))) {
            // A call may reset the link or change its listener.
            if (!listener_ || stream != stream_)
                return;
            ZVODeliverMessage(message, *listener_, this);
        }
    }
}

void ZVOBonjourConnection::ended()
{
    // Closed first, so that the delegate finds the link idle.
    closeStreams();
    if (delegate_)
        delegate_->connectionEnded(this);
    // Puts the advertisement back after the delegate has been told.
    setup();
}

// Drops the attempt, the stream and all sending state. Each pointer is cleared before its object
// is closed, so that a signal raised by the closing no longer matches the current link. Calling it
// on an idle link changes nothing.
void ZVOBonjourConnection::closeStreams()
{
    if (QTcpSocket* socket = connecting_) {
        connecting_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (ZVOLinkStream* stream = stream_) {
        stream_ = nullptr;
        stream->disconnect(this);
        stream->close();
        // Deleted from the loop: this may run inside one of its signals.
        stream->deleteLater();
    }
    streamOpenCount_ = 0;
    // Messages not yet sent are discarded; they must not reach the next peer.
    queue_.clear();
    inFlight_ = false;
    gapTimer_.stop();
}

void ZVOBonjourConnection::sendMessageType(char type, std::string_view code, const std::optional<std::string>& value)
{
    sendMessage(ZVOFrameMessage(type, code, value));
}

// A request carries no value, which nullopt tells the framing.
void ZVOBonjourConnection::sendMsgGet(std::string_view code) { sendMessageType(ZVOMsgGet, code, std::nullopt); }

void ZVOBonjourConnection::sendMsgSet(std::string_view code, const std::optional<std::string>& value)
{
    sendMessageType(ZVOMsgSet, code, value);
}

void ZVOBonjourConnection::sendMsgRsp(std::string_view code, const std::optional<std::string>& value)
{
    sendMessageType(ZVOMsgRsp, code, value);
}

void ZVOBonjourConnection::sendMsgCmd(std::string_view code, const std::optional<std::string>& value)
{
    sendMessageType(ZVOMsgCmd, code, value);
}

// As sendMessageType, but framed with the name of the tool it is meant for.
void ZVOBonjourConnection::sendMessageTypeToTool(char type, std::string_view tool, std::string_view code,
                                                 const std::optional<std::string>& value)
{
    sendMessage(ZVOFrameToolMessage(type, tool, code, value));
}

void ZVOBonjourConnection::sendMsgSetToTool(std::string_view tool, std::string_view code,
                                            const std::optional<std::string>& value)
{
    sendMessageTypeToTool(ZVOMsgSetForTool, tool, code, value);
}

void ZVOBonjourConnection::sendMsgGetToTool(std::string_view tool, std::string_view code)
{
    sendMessageTypeToTool(ZVOMsgGetForTool, tool, code, std::nullopt);
}

void ZVOBonjourConnection::sendMsgRspToTool(std::string_view tool, std::string_view code,
                                            const std::optional<std::string>& value)
{
    sendMessageTypeToTool(ZVOMsgRspForTool, tool, code, value);
}

// The common end of every send method. An empty frame is ignored, and one sent with neither a link
// nor an attempt is dropped with a line naming its type.
void ZVOBonjourConnection::sendMessage(std::string message)
{
    if (message.empty())
        return;
    if (!hasConnection()) {
        sayType("No space available in output stream. %c\n", message.front());
        return;
    }
    // Longer messages are cut to the capacity, which is also the size of the buffer readMessages
    // uses.
    if (message.size() > ZVOMessageCapacity)
        message.resize(ZVOMessageCapacity);
    queue_.push_back(std::move(message));
    writeNext();
}

// Writes the front message if none is in flight, the stream is open and no gap is running. It may
// be called at any time, since each blocked case is resumed later by opening, draining or the
// timer.
void ZVOBonjourConnection::writeNext()
{
    if (inFlight_ || queue_.empty() || !isConnected() || gapTimer_.isActive())
        return;
    // With a gap of 50 ms and 20 ms gone since the last message left, the timer waits the other
    // 30. closeStreams does not reset this clock, so the first message of a new connection can
    // wait too.
    if (sinceLastLeft_.isValid() && sinceLastLeft_.elapsed() < gapMs_) {
        gapTimer_.start(static_cast<int>(gapMs_ - sinceLastLeft_.elapsed()));
        return;
    }
    const std::string message = std::move(queue_.front());
    queue_.pop_front();
    // Set before the write, so that a second call cannot start another message in between.
    inFlight_ = true;
    if (!stream_->write(message.data(), message.size())) {
        sayType("bytesWritten error. %c\n", message.front());
        inFlight_ = false;
        return;
    }
    // What the kernel did not take at once says when it has left.
    if (stream_->bytesToWrite() == 0)
        left();
}

void ZVOBonjourConnection::written()
{
    // Draining counts only for a message in flight whose bytes have all gone; otherwise left would
    // restart the gap with nothing sent.
    if (!stream_ || !inFlight_ || stream_->bytesToWrite() > 0)
        return;
    left();
}

// Frees the line for the next message and starts the gap from the moment this one had gone, not
// from when it was queued.
void ZVOBonjourConnection::left()
{
    inFlight_ = false;
    sinceLastLeft_.restart();
    // Without a gap the next goes from the loop, not from inside this one.
    if (gapMs_ > 0)
        writeNext();
    else if (!queue_.empty())
        gapTimer_.start(0);
}
