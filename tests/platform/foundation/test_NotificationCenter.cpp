/*
 * Exercises the registration, removal and delivery of notifications. Observers and senders are
 * plain local ints, since only their addresses matter as identities. Callbacks write to a log or a
 * counter, so that both the order and the number of deliveries can be compared. The tests work on
 * a center of their own, apart from the last, which looks at the shared one.
 */
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace tsl;

TEST(NotificationCenter, DeliversInOrderToMatchingNamesAndSenders)
{
    NotificationCenter c;
    int senderA = 0, senderB = 0;
    int o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    std::vector<std::string> log;
    // A null sender in the registration accepts posts from any sender, so o1 hears both senderA
    // and senderB.
    c.addObserver(&o1, "ChannelParametersChanged", nullptr, [&](const Notification& n) {
        log.push_back("o1 " + n.name + " " + n.userInfo.at("channel").toString());
    });
    // Bound to senderA, so the second post, from senderB, passes it by.
    c.addObserver(&o2, "ChannelParametersChanged", &senderA, [&](const Notification& n) {
        EXPECT_EQ(n.sender, &senderA);
        log.push_back("o2");
    });
    c.addObserver(&o3, "ZEVOToolbarSizedLarge", nullptr, [&](const Notification&) { log.push_back("o3"); });
    c.addObserver(&o4, "", nullptr, [&](const Notification& n) { log.push_back("o4 " + n.name); });

    c.postNotification("ChannelParametersChanged", &senderA, {{"channel", "In 1"}});
    EXPECT_EQ(log,
              (std::vector<std::string> {"o1 ChannelParametersChanged In 1", "o2", "o4 ChannelParametersChanged"}));

    log.clear();
    c.postNotification("ChannelParametersChanged", &senderB, {{"channel", "In 2"}});
    EXPECT_EQ(log, (std::vector<std::string> {"o1 ChannelParametersChanged In 2", "o4 ChannelParametersChanged"}));

    log.clear();
    c.postNotification("Unobserved", nullptr);
    EXPECT_EQ(log, (std::vector<std::string> {"o4 Unobserved"}));
}

TEST(NotificationCenter, RemovalByObserverAndByName)
{
    NotificationCenter c;
    int o1 = 0, o2 = 0;
    int calls1 = 0, calls2 = 0;
    c.addObserver(&o1, "A", nullptr, [&](const Notification&) { ++calls1; });
    c.addObserver(&o1, "B", nullptr, [&](const Notification&) { ++calls1; });
    c.addObserver(&o2, "A", nullptr, [&](const Notification&) { ++calls2; });

    // Takes away one name of one observer. Its "B" and the other observer's "A" stay, so the two
    // posts add one call to each counter.
    c.removeObserver(&o1, "A");
    c.postNotification("A", nullptr);
    c.postNotification("B", nullptr);
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 1);

    // Without a name, everything left of this observer goes. Only calls2 rises, from 1 to 2.
    c.removeObserver(&o1);
    c.postNotification("B", nullptr);
    c.postNotification("A", nullptr);
    EXPECT_EQ(calls1, 1);
    EXPECT_EQ(calls2, 2);
}

TEST(NotificationCenter, ObserversChangingTheListDuringDelivery)
{
    NotificationCenter c;
    int self = 0, victim = 0, late = 0, after = 0;
    std::vector<std::string> log;
    // The observer removes itself from inside its own callback. A post that held a non-recursive
    // lock during delivery, and shared it with the removal, would deadlock here.
    c.addObserver(&self, "N", nullptr, [&](const Notification&) {
        log.push_back("self");
        c.removeObserver(&self);
    });
    // Delivery follows the order of registration, so this one must be registered before the victim
    // to remove it in time.
    c.addObserver(&after, "N", nullptr, [&](const Notification&) {
        log.push_back("after");
        c.removeObserver(&victim);
        c.addObserver(&late, "N", nullptr, [&](const Notification&) { log.push_back("late"); });
    });
    c.addObserver(&victim, "N", nullptr, [&](const Notification&) { log.push_back("victim"); });

    c.postNotification("N", nullptr);
    // The victim was removed before its turn; the late one joins next time.
    EXPECT_EQ(log, (std::vector<std::string> {"self", "after"}));

    log.clear();
    // Now self and victim are gone, and the late observer from the first post takes part. The
    // callback registers it once more during this post, but that registration again waits for the
    // next one, hence a single "late".
    c.postNotification("N", nullptr);
    EXPECT_EQ(log, (std::vector<std::string> {"after", "late"}));
}

TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo)
{
    NotificationCenter c;
    std::atomic<int> delivered {0};
    int steady = 0;
    c.addObserver(&steady, "Tick", nullptr, [&](const Notification&) { ++delivered; });
    std::atomic<bool> stop {false};
    std::thread churn([&] {
        int o = 0;
        while (!stop) {
            // The callback captures nothing, so a delivery still under way after the removal
            // touches no local of this thread.
            c.addObserver(&o, "Tick", nullptr, [](const Notification&) {});
            c.removeObserver(&o);
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                c.postNotification("Tick", nullptr);
        });
    for (auto& p : posters)
        p.join();
    // The churn stops only after the posters are done, so the list can change during all 4 × 1000
    // posts. A post that missed or repeated the steady observer because of it would shift the
    // total from 4000.
    stop = true;
    churn.join();
    EXPECT_EQ(delivered, 4000);
}

TEST(NotificationCenter, DefaultCenterIsOneObject)
{
    // Addresses are compared because two separate centers would not share their observers.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
