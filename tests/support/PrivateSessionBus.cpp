/*
 * Runs a dbus-daemon on a socket in a temporary directory and points this process's environment at
 * it. The constructor calls start(), which writes the configuration, spawns the daemon and reads
 * its address from a pipe; only then is the environment variable changed. The destructor puts the
 * variable back before it stops the daemon and removes the directory.
 */
#include "PrivateSessionBus.h"

#include "ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

namespace tsl::test {

PrivateSessionBus::PrivateSessionBus()
{
    // A constructor that throws gets no destructor call, so the child and directory of a half-done
    // start() are cleaned up here.
    try {
        start();
    } catch (...) {
        stop();
        std::error_code ignored;
        if (!directory_.empty())
            std::filesystem::remove_all(directory_, ignored);
        throw;
    }
    // Whether the variable was set is kept apart from its value, so the destructor can tell unset
    // from empty.
    if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        hadAddress_ = true;
        previousAddress_ = previous;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

void PrivateSessionBus::start()
{
    // mkdtemp replaces the X's in this buffer, which then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a directory for the private bus");
    directory_ = pattern;
    std::string config = kConfig;
    config.replace(config.find("@DIR@"), 5, directory_);
    const std::string configPath = directory_ + "/session.conf";
    std::ofstream(configPath) << config;

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for dbus-daemon");
    // Its complaints about limits it may not raise here are noise.
    pid_ = spawnChild({"dbus-daemon", "--config-file=" + configPath, "--print-address=1", "--nofork", "--nosyslog"},
                      out[1], -1);
    // With our copy of the write end closed, fgets sees end of file if the daemon exits without
    // printing an address.
    close(out[1]);
    if (pid_ <= 0) {
        close(out[0]);
        pid_ = -1;
        throw std::runtime_error("cannot run dbus-daemon");
    }
    FILE* stream = fdopen(out[0], "r");
    char line[1024];
    if (stream && std::fgets(line, sizeof line, stream)) {
        address_ = line;
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r'))
            address_.pop_back();
    }
    if (stream)
        std::fclose(stream);
    else
        close(out[0]);
    // An address_ left empty by a failed read is caught here too.
    if (address_.rfind("unix:", 0) != 0)
        throw std::runtime_error("dbus-daemon did not report its address");
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (hadAddress_)
        setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress_.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void PrivateSessionBus::stop() { stopChild(pid_); }

} // namespace tsl::test
