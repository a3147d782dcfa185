// The tool plug-ins as the application finds them: each file the tool
// folders make, loaded the way the application loads every tool.

#include "ArchiveClassRegistry.h"
#include "TessalineTools.h"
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

// What stored projects and scripts know each product tool by.
struct ProductTool {
    const char* bundleName;
    const char* shortName;
    const char* archiveClassName;
    bool exportsAndCaptures;
};

const ProductTool kProductTools[] = {
    {"FFT Analyzer", "FFT", "ZEVOFFTWinController", true},
    {"Dual FFT Analyzer", "Dual FFT", "ZEVODualFFTWinController", true},
    {"Octave Band Analyzer", "Octave", "ZEVOOctaveViewWinController", true},
    {"Sound Level Meter", "SLM", "ZEVOSLMWinController", true},
    {"Signal Generator", "Generator", "ZEVOSigGenWinController", false},
};

bool endsWith(const std::string& path, const std::string& end)
{
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
}

bool inFolder(const std::string& folder, const std::string& file)
{
    const auto bundles = ZEVOPlugInLoader::allBundles({folder});
    return std::find(bundles.begin(), bundles.end(), file) != bundles.end();
}

const tsl::build::BuiltTool* builtTool(const std::string& kind)
{
    for (const auto& tool : tsl::build::kBuiltTools)
        if (tool.kind == kind)
            return &tool;
    return nullptr;
}

std::string folderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }

} // namespace

// Every tool folder's plug-in, test tools included: found where its kind
// says, loaded the way the application loads every tool, and making windows
// that store themselves under a registered class.
TEST(ToolPlugIns, EachIsFoundInThePlugInFolderAndMakesAnalyzerWindows)
{
    ASSERT_GE(std::size(tsl::build::kBuiltTools), std::size(kProductTools));
    for (const tsl::build::BuiltTool& built : tsl::build::kBuiltTools) {
        SCOPED_TRACE(built.plugIn);
        const std::string file = built.plugIn;
        EXPECT_TRUE(endsWith(file, std::string("/") + built.kind + ".so"));
        // Test tools never reach the application's plug-in folder.
        EXPECT_EQ(inFolder(TESSALINE_PLUGIN_BUILD_DIR, file), !built.testTool);
        EXPECT_TRUE(inFolder(folderOf(file), file));

        const auto loaded = ZEVOPlugInLoader::load(file);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->bundleName, built.kind);
        EXPECT_FALSE(loaded->shortName.empty());
        ZEVOPlugInClass* kind = loaded->principalClass;
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->plugInPreferredName(), built.kind);
        EXPECT_TRUE(kind->isLiveTool());

        std::unique_ptr<ZEVOPlugIn> window = kind->initWithWindowName("Measured");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->moduleName(), "Measured");
        EXPECT_EQ(window->plugInPreferredName(), built.kind);
        auto* tool = dynamic_cast<ZEVODataViewWinController*>(window.get());
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(tsl::ArchiveClassRegistry::shared().isRegistered(tool->archiveClassName()))
            << tool->archiveClassName();
    }
}

// The five product tools are all built, under the names projects and
// scripts already hold.
TEST(ToolPlugIns, EachProductToolKeepsItsNames)
{
    for (const ProductTool& expected : kProductTools) {
        SCOPED_TRACE(expected.bundleName);
        const tsl::build::BuiltTool* built = builtTool(expected.bundleName);
        ASSERT_NE(built, nullptr);
        EXPECT_FALSE(built->testTool);

        const auto loaded = ZEVOPlugInLoader::load(built->plugIn);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->shortName, expected.shortName);
        ZEVOPlugInClass* kind = loaded->principalClass;
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->supportsDataExport(), expected.exportsAndCaptures);
        EXPECT_EQ(kind->supportsDataCapture(), expected.exportsAndCaptures);
        std::unique_ptr<ZEVOPlugIn> window = kind->initWithWindowName("Measured");
        auto* tool = dynamic_cast<ZEVODataViewWinController*>(window.get());
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->archiveClassName(), expected.archiveClassName);
    }
}
