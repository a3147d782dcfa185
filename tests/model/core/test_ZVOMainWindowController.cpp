/*
 * Checks that a recorder is the shared controller while it lives and that the one before it, or
 * null, takes over again when it goes. Calls made through shared() must land in the inner
 * recorder's log and leave the outer one empty.
 */
#include "ZVOMainWindowController.h"
#include "ZVOMainWindowControllerRecorder.h"

#include <gtest/gtest.h>

TEST(ZVOMainWindowController, SharedDelegateIsInstalledAndRestoredInTurn)
{
    // The null check at the end means something only if no recorder is installed beforehand.
    ASSERT_EQ(ZVOMainWindowController::shared(), nullptr);
    {
        tsl::test::ZVOMainWindowControllerRecorder outer;
        EXPECT_EQ(ZVOMainWindowController::shared(), &outer);
        {
            tsl::test::ZVOMainWindowControllerRecorder inner;
            EXPECT_EQ(ZVOMainWindowController::shared(), &inner);
            ZVOMainWindowController::shared()->notifyModulesOfDeviceParametersChange();
            ZVOMainWindowController::shared()->notifyModulesOfDevicePropertiesChange();
            EXPECT_EQ(inner.calls,
                      (std::vector<std::string> {"notifyModulesOfDeviceParametersChange",
                                                 "notifyModulesOfDevicePropertiesChange"}));
            EXPECT_TRUE(outer.calls.empty());
        }
        EXPECT_EQ(ZVOMainWindowController::shared(), &outer);
    }
    EXPECT_EQ(ZVOMainWindowController::shared(), nullptr);
}
