#pragma once
// For the tests of the remote-control link: event-loop waits and a
// delegate that counts what the link tells it.

#include "ConditionWait.h"
#include "ZVOBonjourConnectionDelegate.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace tsl::test {

// Runs the event loop until pred holds or the generous deadline passes.
inline bool pumpUntil(const std::function<bool()>& pred,
                      std::chrono::milliseconds limit = testsupport::kGenerousDeadline)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

inline void pumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct RecordingLinkDelegate : ZVOBonjourConnectionDelegate {
    void connectionServerDidStart(ZVOBonjourConnection*) override { ++started; }
    void connectionWasMade(ZVOBonjourConnection*) override { ++made; }
    void connectionEnded(ZVOBonjourConnection*) override { ++ended; }
    int started = 0;
    int made = 0;
    int ended = 0;
};

} // namespace tsl::test
