#pragma once
// The application's one remote-control link: a TCP listener advertised as
// "_vorlaneappctl._tcp" in "local", holding at most one connection, either
// accepted or opened to a peer the browser found. It frames every outgoing
// message and parses every incoming one, handing the calls to its listener
// and the connection's coming and going to its delegate.
//
// While connected the advertisement is withdrawn; each reset (the peer
// leaving, an error) restores it. A second peer is refused and nobody is
// told. Each read of at most 4096 bytes is one message. Outgoing messages
// wait in one queue: each goes in one write, the next only once the last
// has left the socket and a minimum gap has passed, so two never share a
// read at the peer; nothing is dropped while connected.
//
// Port, address and gap come from the user defaults ("RemoteControlPort",
// 0: any free port; "RemoteControlAddress", empty: any address;
// "RemoteControlMessageGap", milliseconds). Main thread.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QTcpServer;
class QTcpSocket;
class ZVOLinkStream;
class ZVOBonjourConnectionDelegate;
class ZVOBonjourConnectionListener;

namespace tsl {
class DnsSdService;
}

inline constexpr const char* ZVORemoteControlPortKey = "RemoteControlPort";
inline constexpr const char* ZVORemoteControlAddressKey = "RemoteControlAddress";
inline constexpr const char* ZVORemoteControlMessageGapKey = "RemoteControlMessageGap";
inline constexpr int ZVORemoteControlDefaultGapMs = 20;

class ZVOBonjourConnection : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view ServiceType = "_vorlaneappctl._tcp";
    static constexpr std::string_view ServiceDomain = "local";

    // The advertiser is the DNS-SD side of the listener (Avahi's in the
    // application; a stand-in in tests).
    explicit ZVOBonjourConnection(std::unique_ptr<tsl::DnsSdService> advertiser, QObject* parent = nullptr);
    ~ZVOBonjourConnection() override;

    void setDelegate(ZVOBonjourConnectionDelegate* delegate) { delegate_ = delegate; }
    ZVOBonjourConnectionDelegate* delegate() const { return delegate_; }
    // While there is none, received messages are read and dropped.
    void setListener(ZVOBonjourConnectionListener* listener) { listener_ = listener; }
    ZVOBonjourConnectionListener* listener() const { return listener_; }

    // Listens, then advertises; called again, listens again. Answers
    // whether it listens; an advertisement that fails leaves the link
    // reachable at its port only.
    bool initialize();
    // Stops listening and advertising; an open connection stays.
    void stop();
    // Closes the connection and advertises again.
    void setup();
    // Opens the one connection to a peer (dropping the current one).
    bool connectToService(const QString& host, std::uint16_t port);

    bool isListening() const;
    std::uint16_t serverPort() const;
    // Virtual, as sendMessage, for the tests' recording link.
    virtual bool isConnected() const;
    // A connection is open or being opened.
    bool hasConnection() const;
    // The connected peer's numeric address (IPv4 where it is one); empty
    // while idle.
    std::string peerAddress() const;
    std::optional<std::string> registeredName() const;
    const std::string& type() const { return type_; }
    // Open events of the current connection, one for each direction.
    std::uint64_t streamOpenCount() const { return streamOpenCount_; }

    // Senders; an absent value writes no field.
    void sendMessageType(char type, std::string_view code, const std::optional<std::string>& value);
    void sendMsgGet(std::string_view code);
    void sendMsgSet(std::string_view code, const std::optional<std::string>& value);
    void sendMsgRsp(std::string_view code, const std::optional<std::string>& value);
    void sendMsgCmd(std::string_view code, const std::optional<std::string>& value);
    void sendMessageTypeToTool(char type, std::string_view tool, std::string_view code,
                               const std::optional<std::string>& value);
    void sendMsgSetToTool(std::string_view tool, std::string_view code, const std::optional<std::string>& value);
    void sendMsgGetToTool(std::string_view tool, std::string_view code);
    void sendMsgRspToTool(std::string_view tool, std::string_view code, const std::optional<std::string>& value);
    // An already framed message (at most 4096 bytes); every sender ends here.
    virtual void sendMessage(std::string message);

    // Messages waiting to be written.
    std::size_t queuedMessages() const { return queue_.size(); }

private:
    void acceptConnection(int descriptor);
    void adopt(int descriptor);
    void opened();
    void readMessages();
    void ended();
    void closeStreams();
    void writeNext();
    void written();
    // The message in flight has left the socket.
    void left();

    std::unique_ptr<tsl::DnsSdService> advertiser_;
    QTcpServer* server_ = nullptr;
    // The connection being opened to a peer, until it is connected.
    QPointer<QTcpSocket> connecting_;
    QPointer<ZVOLinkStream> stream_;
    ZVOBonjourConnectionDelegate* delegate_ = nullptr;
    ZVOBonjourConnectionListener* listener_ = nullptr;
    std::string type_;
    std::uint64_t streamOpenCount_ = 0;
    bool published_ = false;

    std::deque<std::string> queue_;
    bool inFlight_ = false;
    QTimer gapTimer_;
    QElapsedTimer sinceLastLeft_;
    int gapMs_ = 0;
};
