// The dual-channel FFT analyzer as the application finds it: the plug-in
// file in the build's plug-in folder, loaded the way the application loads
// every tool.

#include "ZEVODataViewWinController.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPlugInLoader.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds the QApplication for the whole test run. Qt needs that object before a widget can be
// created, and the test below makes an analyzer window.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The three are static because QApplication keeps references to argc and argv, which must
        // stay valid for as long as it lives.
        static int argc = 1;
        static char name[] = "dualfft_plugin_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// pointer, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

} // namespace

TEST(DualFFTAnalyzerPlugIn, IsFoundInThePlugInFolderAndMakesAnalyzerWindows)
{
    const auto bundles = ZEVOPlugInLoader::allBundles({TESSALINE_PLUGIN_BUILD_DIR});
    const std::string file = "/Dual FFT Analyzer.so";
    const auto found = std::find_if(bundles.begin(), bundles.end(), [&](const std::string& path) {
        // The length test comes first so that the unsigned subtraction cannot wrap on a short
        // path. The slash in the searched text makes the whole file name match, not just its
        // ending.
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    });
    ASSERT_NE(found, bundles.end());

    const auto loaded = ZEVOPlugInLoader::load(*found);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bundleName, "Dual FFT Analyzer");
    EXPECT_EQ(loaded->shortName, "Dual FFT");
    ZEVOPlugInClass* kind = loaded->principalClass;
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->plugInPreferredName(), "Dual FFT Analyzer");
    EXPECT_TRUE(kind->isLiveTool());
    EXPECT_TRUE(kind->supportsDataExport());
    EXPECT_TRUE(kind->supportsDataCapture());

    // Declared after the loaded plug-in, so the window is destroyed first if the test leaves early
    // or ends.
    std::unique_ptr<ZEVOPlugIn> window = kind->initWithWindowName("Transfer");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->moduleName(), "Transfer");
    EXPECT_EQ(window->plugInPreferredName(), "Dual FFT Analyzer");
    auto* tool = dynamic_cast<ZEVODataViewWinController*>(window.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->archiveClassName(), "ZEVODualFFTWinController");
}
