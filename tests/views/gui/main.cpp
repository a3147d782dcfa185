// The widget tests pick their platform before the application starts: the
// X display when there is one (the views draw with OpenGL), else offscreen
// (they fall back to QPainter). QT_QPA_PLATFORM, when set, wins.
#include "ColorDefaults.h"
#include "DefaultsStorage.h"
#include "UserDefaults.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!std::getenv("QT_QPA_PLATFORM")) {
        const char* display = std::getenv("DISPLAY");
        setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
    }
    // Never the user's own settings.
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
