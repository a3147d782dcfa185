// A tool's script element list comes from the key its plug-in metadata
// declares: a kind the application has never heard of is scripted through
// its own key, and the tools of this tree keep the keys scripts know.
#include "ScriptedApplication.h"
#include "ShellFixture.h"

#include "ZEVOPlugInLoader.h"
#include "ZEVOScriptingModel.h"
#include "ZEVOUnavailableTool.h"

#include <filesystem>
#include <map>

namespace {

// The application as installed, with the guide's example tool beside it:
// "bin/tessaline" finds the plug-ins in "lib/tessaline/plugins" next to
// its folder.
class InstalledWithTestScope : public ScriptedApplication {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install_.isValid());
        const std::filesystem::path root = install_.path().toStdString();
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "lib/tessaline/plugins");
        place(TESSALINE_EXECUTABLE, root / "bin/tessaline");
        place(TEST_SCOPE_PLUGIN_PATH, root / "lib/tessaline/plugins/Test Scope.so");
        if (HasFatalFailure())
            return;
        ScriptedApplication::SetUp();
    }

    QString executable() const override { return install_.filePath(QStringLiteral("bin/tessaline")); }

private:
    // A hard link where the file system allows one, else a copy.
    static void place(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        std::error_code error;
        std::filesystem::create_hard_link(from, to, error);
        if (error)
            std::filesystem::copy_file(from, to, error);
        ASSERT_FALSE(error) << from << " -> " << to << ": " << error.message();
    }

    // Inside the build tree, so that the links stay on one file system.
    QTemporaryDir install_ {QStringLiteral(TEST_BINARY_DIR "/installed-XXXXXX")};
};

} // namespace

TEST_F(InstalledWithTestScope, AKindOfItsOwnIsMadeDescribedSetAndSavedThroughTheKeyItDeclares)
{
    EXPECT_EQ(ok({"count", "testScopes"}), "0\n");
    ok({"make", "testScopes"});
    EXPECT_EQ(ok({"get", "testScopes[1]", "name"}), "Test Scope\n");
    const std::string described = ok({"describe", "testScopes[1]"});
    for (const char* entry : {"  armed (", "  selectedChannels (", "  dataChannels ("})
        EXPECT_NE(described.find(entry), std::string::npos) << entry << " in\n" << described;

    ok({"set", "testScopes[1]", "armed", "false"});
    ok({"set", "testScopes[1]", "selectedChannels", "{devices[1].inputChannels[1]}"});
    EXPECT_EQ(ok({"count", "testScopes[1]", "dataChannels"}), "1\n");

    const QString project = QString::fromStdString(path("scoped"));
    EXPECT_EQ(ok({"save project as", project}), "true\n");
    ok({"close project"});
    EXPECT_EQ(ok({"count", "testScopes"}), "0\n");
    EXPECT_EQ(ok({"open project", project}), "true\n");
    EXPECT_EQ(ok({"count", "testScopes"}), "1\n");
    EXPECT_EQ(ok({"get", "testScopes[1]", "armed"}), "false\n");
    EXPECT_EQ(ok({"count", "testScopes[1]", "dataChannels"}), "1\n");

    // The lists scripts have always named stay declared; one whose tool
    // this build lacks refuses to make a window, naming the tool.
    for (const auto& [list, kind] : {std::pair {"spectrograms", "Spectrogram"}, std::pair {"XYPlotters", "XY Plotter"},
                                     std::pair {"oscilloscopes", "Oscilloscope"}}) {
        EXPECT_EQ(ok({"count", list}), "0\n") << list;
        const ScriptAnswer made = script({"make", list});
        if (made.status != 0) {
            EXPECT_NE(made.out.find(std::string("no \"") + kind + "\" tool is installed"), std::string::npos)
                << made.out;
        }
    }
}

// Each tool of the tree declares its kind and the key scripts have always
// used for it.
TEST(DeclaredScriptKeys, EveryToolOfTheTreeDeclaresItsKindAndKnownKey)
{
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {FFT_PLUGIN_PATH, {"FFT Analyzer", "FFTAnalyzers"}},
        {DUALFFT_PLUGIN_PATH, {"Dual FFT Analyzer", "dualFFTAnalyzers"}},
        {OCTAVE_PLUGIN_PATH, {"Octave Band Analyzer", "octaveAnalyzers"}},
        {SLM_PLUGIN_PATH, {"Sound Level Meter", "soundLevelMeters"}},
        {SIGGEN_PLUGIN_PATH, {"Signal Generator", "signalGenerators"}},
        {TEST_SCOPE_PLUGIN_PATH, {"Test Scope", "testScopes"}},
    };
    for (const auto& [path, declared] : expected) {
        if (!std::filesystem::exists(path))
            continue;
        const std::optional<ZEVOLoadedPlugIn> plugIn = ZEVOPlugInLoader::load(path);
        ASSERT_TRUE(plugIn) << path;
        EXPECT_EQ(plugIn->kind, declared.first) << path;
        EXPECT_EQ(plugIn->principalClass->plugInPreferredName(), declared.first) << path;
        EXPECT_EQ(plugIn->scriptKey, declared.second) << path;
    }
    // And the stand-ins of the built-in tools this build does not have yet.
    std::map<std::string, std::string> builtIn;
    for (const ZEVOBuiltInTool& tool : ZEVOLaunchOptions().builtInTools())
        builtIn[tool.name] = tool.scriptKey;
    EXPECT_EQ(builtIn,
              (std::map<std::string, std::string> {{"Noise Dosimeter", "noiseDosimeters"},
                                                   {"Room Analyzer", "roomAnalyzers"}}));
}

TEST(DeclaredScriptKeys, MetadataNamingAnotherKindOrAKeyThatIsNoWordIsRefused)
{
    for (const char* file : {"OtherKind.so", "BadScriptKey.so"}) {
        const std::string path = std::string(MISDECLARED_PLUGIN_DIR) + "/" + file;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_FALSE(ZEVOPlugInLoader::load(path)) << file;
    }
}

using ScriptKeys = ShellFixture;

// Declared keys first, in registry order; a key taken already, or one of
// the application's own, gets no list; the lists scripts have always named stay unless a kind took
// their key or declared another for their kind.
TEST_F(ScriptKeys, ToolListsComeFromTheRegistryWithTheKnownListsBehind)
{
    ZEVOLaunchOptions options = shellTestOptions(presenter);
    options.builtInTools = [] {
        std::vector<ZEVOBuiltInTool> tools;
        const auto add = [&tools](const char* kind, const char* key) {
            tools.push_back({std::make_unique<ZEVOUnavailableToolClass>(kind), kind, {}, key});
        };
        add("Probe Meter", "probeMeters");
        add("Echo Meter", "probeMeters");
        add("Spectrogram", "spectra");
        add("Noise Dosimeter", "noiseDosimeters");
        add("Tone Finder", "oscilloscopes");
        add("Quiet Tool", "");
        add("Bus Hog", "devices");
        return tools;
    };
    delegate = std::make_unique<ZEVOApplicationDelegate>(std::move(options));
    delegate->applicationWillFinishLaunching();
    const ZEVOScriptingModel scripting(*delegate);

    std::vector<std::pair<std::string, std::string>> lists;
    for (const ZEVOScriptingModel::ToolList& list : scripting.toolLists())
        lists.emplace_back(list.key, list.kind);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"probeMeters", "Probe Meter"},
        {"spectra", "Spectrogram"},
        {"noiseDosimeters", "Noise Dosimeter"},
        {"oscilloscopes", "Tone Finder"},
        {"FFTAnalyzers", "FFT Analyzer"},
        {"dualFFTAnalyzers", "Dual FFT Analyzer"},
        {"meterBridges", "Meter Bridge"},
        {"octaveAnalyzers", "Octave Band Analyzer"},
        {"soundLevelMeters", "Sound Level Meter"},
        {"XYPlotters", "XY Plotter"},
        {"signalGenerators", "Signal Generator"},
        {"roomAnalyzers", "Room Analyzer"},
    };
    EXPECT_EQ(lists, expected);
}
