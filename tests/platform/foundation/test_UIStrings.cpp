/*
 * Checks that the known keys have a text of their own and that an unknown key comes back
 * unchanged, so a missing entry still shows something readable.
 */
#include "UIStrings.h"

#include <gtest/gtest.h>

using namespace tsl;

TEST(UIStrings, KnownKeysHaveTextsAndUnknownKeysAnswerThemselves)
{
    EXPECT_EQ(uiStringsFileName(), "UIStrings");
    for (const char* key :
         {"ProjectNotSaved", "PromptToSaveProject", "YES", "NO", "Cancel", "Okay", "Close", "DeviceNotActive",
          "ActivateDeviceNow", "SampleRateNotSupported", "FreqWeightSampleRateSupport", "DataExportErrorTitle",
          "HistorySavedTitle", "HistorySavedMsg", "DataMayBeLost"}) {
        SCOPED_TRACE(key);
        const std::string text = uiString(key);
        EXPECT_FALSE(text.empty());
        // For these two the text may be the same word as the key, so a difference cannot be
        // demanded.
        if (std::string(key) != "Cancel" && std::string(key) != "Close") {
            EXPECT_NE(text, key);
        }
    }
    EXPECT_EQ(uiString("NoSuchKeyAnywhere"), "NoSuchKeyAnywhere");
    EXPECT_EQ(uiString(""), "");
}
