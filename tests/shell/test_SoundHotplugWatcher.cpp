// The hot-plug watcher on the main loop, fed by a fake event source whose
// descriptor is a pipe: relevant events ask for one rescan per burst,
// others for none.

#include "ShellFixture.h"
#include "SoundDeviceMonitor.h"
#include "ZEVOSoundHotplugWatcher.h"

#include <gtest/gtest.h>

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// Each 's' written to the pipe is an event that changes the device list,
// anything else an event that does not.
class PipeEvents : public tsl::SoundEventSource {
public:
    // Both ends are non-blocking so that readEvents() can drain the pipe and come back when it is
    // empty. If pipe2 fails both ends become -1, which the test's check on fd() catches before a
    // watcher is made.
    PipeEvents()
    {
        if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~PipeEvents() override
    {
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }
    int fd() const override { return fds_[0]; }
    // Reads until nothing is left, because bytes left behind would keep the descriptor readable
    // and wake the main loop again. The result counts only the 's' bytes: "sss" gives 3, "xx"
    // gives 0.
    int readEvents() override
    {
        int relevant = 0;
        char buf[64];
        ssize_t n;
        while ((n = read(fds_[0], buf, sizeof buf)) > 0)
            for (ssize_t i = 0; i < n; ++i)
                relevant += buf[i] == 's';
        return relevant;
    }
    void send(const char* events)
    {
        // A fatal assertion leaves send() only; the calling test goes on after it.
        ASSERT_EQ(write(fds_[1], events, std::strlen(events)), ssize_t(std::strlen(events)));
    }

private:
    int fds_[2] = {-1, -1};
};

TEST(SoundHotplugWatcher, ABurstOfCardEventsAsksForOneRescanAndOtherEventsForNone)
{
    auto owned = std::make_unique<PipeEvents>();
    // The watcher takes the source over, so this plain pointer is good only while the watcher
    // lives, here to the end of the test.
    PipeEvents* events = owned.get();
    ASSERT_GE(events->fd(), 0);
    int rescans = 0;
    ZEVOSoundHotplugWatcher watcher(std::move(owned), [&] { ++rescans; });
    ASSERT_TRUE(watcher.isWatching());

    // Two writes 20 ms apart stand for one burst: four relevant events, but a single rescan
    // expected.
    events->send("sss");
    QTest::qWait(20);
    events->send("s");
    EXPECT_TRUE(waitUntil([&] { return rescans > 0; }, 60000));
    // Three settle times leave room for a wrongly scheduled second rescan to show itself before
    // the count is read.
    QTest::qWait(3 * ZEVOSoundHotplugWatcher::kSettleMilliseconds);
    EXPECT_EQ(rescans, 1) << "one rescan for the burst";

    events->send("xx");
    QTest::qWait(3 * ZEVOSoundHotplugWatcher::kSettleMilliseconds);
    EXPECT_EQ(rescans, 1) << "events that change nothing ask for nothing";

    // After the quiet time a new event starts a new burst, taking the count from 1 to 2.
    events->send("s");
    EXPECT_TRUE(waitUntil([&] { return rescans == 2; }, 60000));
}

TEST(SoundHotplugWatcher, TellsCardAndPcmEventsFromTheRest)
{
    struct Case {
        const char* action;
        const char* sysname;
        bool changes;
    };
    // A card counts when added, removed or changed, a pcm device only when added or removed. A
    // null action or name means no change, and is printed as "-" because a null C string must not
    // be streamed.
    for (const Case& c :
         {Case {"add", "card1", true}, Case {"remove", "card1", true}, Case {"change", "card0", true},
          Case {"add", "pcmC1D0p", true}, Case {"remove", "pcmC1D0c", true}, Case {"change", "pcmC1D0p", false},
          Case {"add", "controlC1", false}, Case {"add", "seq", false}, Case {"bind", "card1", false},
          Case {nullptr, "card1", false}, Case {"add", nullptr, false}})
        EXPECT_EQ(tsl::SoundDeviceMonitor::changesTheDeviceList(c.action, c.sysname), c.changes)
            << (c.action ? c.action : "-") << " " << (c.sysname ? c.sysname : "-");
}

TEST(SoundHotplugWatcher, WithoutADescriptorItWatchesNothing)
{
    struct Closed : tsl::SoundEventSource {
        int fd() const override { return -1; }
        int readEvents() override { return 0; }
    };
    ZEVOSoundHotplugWatcher watcher(std::make_unique<Closed>(), [] {});
    EXPECT_FALSE(watcher.isWatching());
}

} // namespace
