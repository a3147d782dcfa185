#pragma once
// A user-initiated system activity: while held, the desktop's screen saver
// and idle sleep are inhibited through org.freedesktop.ScreenSaver on the
// session bus. Without a session bus or that service it holds nothing and
// says so once on the console.

#include <QDBusConnection>

#include <cstdint>
#include <string>

class ZEVOSystemActivity {
public:
    // On the session bus, when the environment names one; never starts one.
    ZEVOSystemActivity();
    // On a given bus.
    explicit ZEVOSystemActivity(const QDBusConnection& bus);
    // Ends a held activity.
    ~ZEVOSystemActivity();
    ZEVOSystemActivity(const ZEVOSystemActivity&) = delete;
    ZEVOSystemActivity& operator=(const ZEVOSystemActivity&) = delete;

    // Nothing when one is held already.
    void begin(const std::string& reason);
    // Nothing when none is held.
    void end();
    // Whether begin() was asked for and not ended, bus or not.
    bool isHeld() const { return held_; }
    // The inhibition cookie the desktop gave; 0 without one.
    std::uint32_t cookie() const { return cookie_; }

private:
    bool serviceAvailable() const;

    QDBusConnection bus_;
    bool held_ = false;
    std::uint32_t cookie_ = 0;
    bool reportedUnavailable_ = false;
};
