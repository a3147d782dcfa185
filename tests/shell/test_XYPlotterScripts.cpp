// An X-Y plotter made and described by tessaline-script through the real
// application: its one property of its own, set and read back.
#include "ScriptedApplication.h"

#include <filesystem>

namespace {

class XYPlotterScripts : public ScriptedApplication {
protected:
    static bool plotterBuilt() { return std::filesystem::exists(XYPLOTTER_PLUGIN_PATH); }
};

} // namespace

TEST_F(XYPlotterScripts, DescribeListsTriggerAllChannelsWhichSetsAndReadsBack)
{
    if (!plotterBuilt())
        GTEST_SKIP() << "the XY Plotter plug-in is not built";
    ok({"make", "XYPlotters"});
    const std::string described = ok({"describe", "XYPlotters[1]"});
    EXPECT_NE(described.find("triggerAllChannels"), std::string::npos) << described;
    ok({"set", "XYPlotters[1]", "triggerAllChannels", "true"});
    EXPECT_EQ(ok({"get", "XYPlotters[1]", "triggerAllChannels"}), "true\n");
    EXPECT_EQ(script({"set", "XYPlotters[1]", "triggerAllChannels", "sometimes"}).error != 0, true);
}
