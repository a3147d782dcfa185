// The tool plug-ins as the application finds them: each file in the build's
// plug-in folder, loaded the way the application loads every tool.

#include "ZEVODataViewWinController.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInLoader.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "tool_plugin_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace

struct ToolPlugIn {
    const char* file;
    const char* bundleName;
    const char* shortName;
    const char* archiveClassName;
};

const ToolPlugIn kToolPlugIns[] = {
    {"FFT Analyzer.so", "FFT Analyzer", "FFT", "ZEVOFFTWinController"},
    {"Dual FFT Analyzer.so", "Dual FFT Analyzer", "Dual FFT", "ZEVODualFFTWinController"},
    {"Octave Band Analyzer.so", "Octave Band Analyzer", "Octave", "ZEVOOctaveViewWinController"},
};

TEST(ToolPlugIns, EachIsFoundInThePlugInFolderAndMakesAnalyzerWindows)
{
    const auto bundles = ZEVOPlugInLoader::allBundles({TESSALINE_PLUGIN_BUILD_DIR});
    for (const ToolPlugIn& expected : kToolPlugIns) {
        SCOPED_TRACE(expected.file);
        const std::string file = std::string("/") + expected.file;
        const auto found = std::find_if(bundles.begin(), bundles.end(), [&](const std::string& path) {
            return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
        });
        ASSERT_NE(found, bundles.end());

        const auto loaded = ZEVOPlugInLoader::load(*found);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->bundleName, expected.bundleName);
        EXPECT_EQ(loaded->shortName, expected.shortName);
        ZEVOPlugInClass* kind = loaded->principalClass;
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->plugInPreferredName(), expected.bundleName);
        EXPECT_TRUE(kind->isLiveTool());
        EXPECT_TRUE(kind->supportsDataExport());
        EXPECT_TRUE(kind->supportsDataCapture());

        std::unique_ptr<ZEVOPlugIn> window = kind->initWithWindowName("Measured");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->moduleName(), "Measured");
        EXPECT_EQ(window->plugInPreferredName(), expected.bundleName);
        auto* tool = dynamic_cast<ZEVODataViewWinController*>(window.get());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->archiveClassName(), expected.archiveClassName);
    }
}
