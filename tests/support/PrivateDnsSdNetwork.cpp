/*
 * Runs a D-Bus system bus and an Avahi daemon in network and mount namespaces apart from the
 * machine's. enterNamespaces() must succeed first: it moves the caller into the namespaces and
 * records the outcome in process-wide state, which the constructor checks before it starts
 * anything. start() then brings up the bus, waits until it accepts connections, starts Avahi and
 * waits for its log to report that it is ready. stop() undoes this, both on destruction and when
 * start() throws.
 */
#include "PrivateDnsSdNetwork.h"

#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string& reason()
{
    // Holds this text until the first attempt, so a constructor called too early throws a message
    // that names the omission.
    static std::string text = "enterNamespaces() was not called";
    return text;
}

bool& inside()
{
    static bool value = false;
    return value;
}

// The system bus of the namespace: its socket where Avahi and its clients
// look for it, and anyone may own any name.
const char* const kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
)";

// start() fills in the two marks between @ signs, replacing the first occurrence of each.
const char* const kAvahiConfig = R"([server]
host-name=@HOST@
use-ipv4=yes
use-ipv6=no
allow-interfaces=@INTERFACES@
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000

[wide-area]
enable-wide-area=no

[publish]
publish-hinfo=no
publish-workstation=no

[reflector]
enable-reflector=no
)";

// Waits for the command to end and gives its exit status, or -1 if it could not be spawned or was
// ended by a signal.
int runQuietly(const std::vector<std::string>& argv)
{
    pid_t pid = tsl::test::spawnChild(argv, -1, -1);
    if (pid <= 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tries a real connection and drops it at once, since a socket file alone does not show that
// anyone listens.
bool busAccepts()
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/run/dbus/system_bus_socket");
    const bool accepted = fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return accepted;
}

// A file that cannot be opened reads as empty text, which a caller polling the log takes as not
// ready yet.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

namespace tsl::test {

bool PrivateDnsSdNetwork::enterNamespaces()
{
    if (inside())
        return true;
    // On Linux this moves only the calling thread; threads and children it creates later inherit
    // the namespaces, but threads already running stay outside. It needs the privilege to create
    // them.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        reason() = std::string("no network and mount namespace of our own: ") + std::strerror(errno);
        return false;
    }
    // Mounts made here stay here.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        reason() = std::string("cannot make the mounts private: ") + std::strerror(errno);
        return false;
    }
    // Sockets bound to a path are separated by the file system, not by the network namespace, so
    // an empty tmpfs over each folder hides the machine's own sockets.
    for (const char* folder : {"/run/dbus", "/run/avahi-daemon"}) {
        std::error_code ignored;
        // An error here can be ignored because the mount below then fails and supplies the reason.
        std::filesystem::create_directories(folder, ignored);
        if (mount("tmpfs", folder, "tmpfs", 0, "mode=0755") != 0) {
            reason() = std::string("cannot mount a folder of our own on ") + folder + ": " + std::strerror(errno);
            return false;
        }
    }
    // A new network namespace starts with its loopback down, and loopback does not have multicast
    // on by default, which multicast DNS needs.
    if (runQuietly({"ip", "link", "set", "lo", "up", "multicast", "on"}) != 0) {
        reason() = "cannot bring the namespace's loopback up (ip link)";
        return false;
    }
    // Points D-Bus clients in this process, and children that inherit its environment, at the
    // private bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/run/dbus/system_bus_socket", 1);
    inside() = true;
    reason().clear();
    return true;
}

const std::string& PrivateDnsSdNetwork::whyNot() { return reason(); }

bool PrivateDnsSdNetwork::entered() { return inside(); }

PrivateDnsSdNetwork::PrivateDnsSdNetwork() : PrivateDnsSdNetwork(hostName, "lo") {}

PrivateDnsSdNetwork::PrivateDnsSdNetwork(std::string host, std::string interfaces)
    : hostName_(std::move(host)),
      interfaces_(std::move(interfaces))
{
    if (!inside())
        throw std::runtime_error(reason());
    // The destructor does not run for an object whose constructor throws, so whatever start() had
    // launched is stopped here.
    try {
        start();
    } catch (...) {
        stop();
        throw;
    }
}

PrivateDnsSdNetwork::~PrivateDnsSdNetwork() { stop(); }

void PrivateDnsSdNetwork::start()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-dnssd-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a directory for the private DNS-SD daemons");
    // Set only once mkdtemp has replaced the X's with a real name, so stop() never removes a
    // folder that was not created.
    directory_ = pattern;
    std::ofstream(directory_ + "/system.conf") << kBusConfig;
    std::string avahiConfig = kAvahiConfig;
    // 6 and 12 are the lengths of the marks themselves; the text put in may be of any length.
    avahiConfig.replace(avahiConfig.find("@HOST@"), 6, hostName_);
    avahiConfig.replace(avahiConfig.find("@INTERFACES@"), 12, interfaces_);
    std::ofstream(directory_ + "/avahi-daemon.conf") << avahiConfig;

    // A socket of an earlier daemon in this namespace would stop the next.
    std::error_code ignored;
    std::filesystem::remove("/run/dbus/system_bus_socket", ignored);
    // Staying in the foreground keeps bus_ the process id of the daemon itself, which stop()
    // needs.
    bus_ = spawnChild(
        {"dbus-daemon", "--config-file=" + directory_ + "/system.conf", "--nofork", "--nosyslog", "--nopidfile"}, -1,
        -1);
    if (bus_ <= 0)
        throw std::runtime_error("cannot run dbus-daemon");
    // One deadline of 60 seconds covers both waits: if the bus takes 10, Avahi has 50 left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The socket's file exists a moment before the bus listens on it.
    while (!busAccepts()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("dbus-daemon does not listen");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const std::string log = directory_ + "/avahi.log";
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    avahi_ = spawnChild({"avahi-daemon", "-f", directory_ + "/avahi-daemon.conf", "--no-drop-root", "--no-chroot",
                         "--no-rlimits", "--no-proc-title"},
                        logFd, logFd);
    // The child has its own copy of the descriptor; this process follows the log by path instead.
    if (logFd >= 0)
        close(logFd);
    if (avahi_ <= 0)
        throw std::runtime_error("cannot run avahi-daemon");
    // Serving once it has settled its host name.
    while (readFile(log).find("Server startup complete") == std::string::npos) {
        // With WNOHANG, waitpid returns 0 while the daemon runs and its process id once it has
        // ended, so an early exit is noticed without waiting out the deadline.
        if (std::chrono::steady_clock::now() > deadline || waitpid(avahi_, nullptr, WNOHANG) == avahi_) {
            avahi_ = -1;
            // The log goes into the message because stop() deletes its folder before the exception
            // reaches the caller.
            throw std::runtime_error("avahi-daemon did not start:\n" + readFile(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PrivateDnsSdNetwork::stop()
{
    // Avahi goes before the bus it is connected to, and the folder with their configuration and
    // log goes last.
    stopChild(avahi_);
    stopChild(bus_);
    if (!directory_.empty()) {
        // The error code overload keeps a failed removal from throwing out of the destructor or
        // replacing the exception being rethrown.
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

} // namespace tsl::test
