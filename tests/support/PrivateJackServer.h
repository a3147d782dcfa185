#pragma once
// A JACK server of the test's own (dummy driver, 48000 Hz, 256-frame
// period), named after the test process so parallel tests stay apart,
// started with its output silenced and stopped by its PID.

#include "EndsWithTest.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tsl::test {

class PrivateJackServer {
public:
    // Sets JACK_DEFAULT_SERVER for this process, starts jackd and waits until
    // its driver's ports are there. False when it did not come up in time or
    // gave up; what jackd said is then written to stderr, since its reasons
    // (such as a registry full of servers) are not the test's.
    bool start(const std::string& namePrefix)
    {
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        name_ = namePrefix + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        // A generous client time-out: the test machine is busy with other tests.
        const std::vector<std::string> args = endingWithTest(
            {"jackd", "--no-realtime", "-t", "5000", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"});
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Its output goes to a file that no one else can see and that goes
        // with the last descriptor.
        char logPath[] = "/tmp/tessaline-jackd-XXXXXX";
        const int log = mkstemp(logPath);
        if (log >= 0)
            unlink(logPath);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        if (log >= 0) {
            posix_spawn_file_actions_adddup2(&io, log, 1);
            posix_spawn_file_actions_adddup2(&io, log, 2);
        } else {
            posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        }
        const int err = posix_spawnp(&pid_, argv[0], &io, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&io);
        if (err != 0) {
            pid_ = 0;
            if (log >= 0)
                close(log);
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!up_ && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            up_ = physicalPortCount() >= 4;
            if (!up_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!up_ && log >= 0) {
            std::string said(4096, '\0');
            const ssize_t n = pread(log, said.data(), said.size(), 0);
            said.resize(n > 0 ? std::size_t(n) : 0);
            std::fprintf(stderr, "jackd -n %s %s:\n%s\n", name_.c_str(),
                         pid_ == 0 ? "gave up" : "did not come up in time", said.c_str());
        }
        if (log >= 0)
            close(log);
        return up_;
    }

    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        up_ = false;
    }

    bool isUp() const { return up_; }

    // Connects every out_N port of the named client to its in_N port, so
    // what the client plays comes back on its inputs. Answers the number of
    // connections made.
    static int connectOutputsToInputs(const std::string& client)
    {
        jack_status_t status;
        jack_client_t* c = jack_client_open(clientName("tessaline-patch").c_str(), JackNoStartServer, &status);
        if (!c)
            return 0;
        int connected = 0;
        const std::string prefix = "^" + client + ":out_";
        const char** outs = jack_get_ports(c, prefix.c_str(), nullptr, JackPortIsOutput);
        for (int i = 0; outs && outs[i]; ++i) {
            std::string in = outs[i];
            in.replace(in.find(":out_"), 5, ":in_");
            if (jack_connect(c, outs[i], in.c_str()) == 0)
                ++connected;
        }
        jack_free(outs);
        jack_client_close(c);
        return connected;
    }
    const std::string& name() const { return name_; }

private:
    static void quiet(const char*) {}

    // JACK names a client's notification socket after the client alone:
    // tests running side by side, each with a server of its own, would take
    // each other's sockets with clients of one name.
    static std::string clientName(const char* stem) { return stem + ("-" + std::to_string(getpid())); }

    static int physicalPortCount()
    {
        jack_status_t status;
        jack_client_t* c = jack_client_open(clientName("tessaline-wait").c_str(), JackNoStartServer, &status);
        if (!c)
            return 0;
        const char** ports = jack_get_ports(c, "^system:", nullptr, JackPortIsPhysical);
        int n = 0;
        while (ports && ports[n])
            ++n;
        jack_free(ports);
        jack_client_close(c);
        return n;
    }

    std::string name_;
    pid_t pid_ = 0;
    bool up_ = false;
};

} // namespace tsl::test
