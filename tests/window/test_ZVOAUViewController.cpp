// The LV2 editor window: the sizing rules, the generic view of a plug-in's
// parameters, the parameters' flag texts, and presets: saved in the user's
// folder whatever the name, and applied only from the offered list.

#include "ZVOAUViewController.h"
#include "ZVOAUViewSizing.h"

#include "LV2Instance.h"
#include "LV2World.h"
#include "ReadabilityCheck.h"
#include "TempDir.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

TEST(ZVOAUViewSizing, FollowsTheViewsResizingDirections)
{
    // The inputs are the view's own size and whether it can grow in width and in height. The rest
    // is expected: content size, largest content size, the view's fitted size, its origin and
    // whether a resize indicator is shown.
    struct Case {
        QSize view;
        bool width, height;
        QSize content, maximum, fitted;
        QPoint origin;
        bool indicator;
    };
    // The content is 12 points higher than a view that is high enough: 400 gives 412 and 300 gives
    // 312. It is at least 340 by 132. A direction the view cannot grow in has its maximum equal to
    // the content. The origin counts from the bottom: in the last case the fixed height of 50 is
    // put at the top, 132 - 50 = 82. In the third the width is centred, (340 - 200) / 2 = 70.
    const Case cases[] = {
        // Grows to the minimum in both directions, stretched, at the top.
        {{200, 80}, true, true, {340, 132}, {2000, 2000}, {340, 132}, {0, 0}, true},
        // Large enough and fixed: exactly its size plus the strip, at (0, 8).
        {{600, 400}, false, false, {600, 412}, {600, 412}, {600, 400}, {0, 8}, false},
        // Grows in height only: keeps its own width, centred.
        {{200, 300}, false, true, {340, 312}, {340, 2000}, {200, 312}, {70, 0}, true},
        {{400, 50}, true, false, {400, 132}, {2000, 132}, {400, 50}, {0, 82}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.width() << "x" << c.view.height());
        const ZVOAUViewSizing s = ZVOAUViewSizing::fit(c.view, c.width, c.height);
        EXPECT_EQ(s.content, c.content);
        EXPECT_EQ(s.maximum, c.maximum);
        EXPECT_EQ(s.view, c.fitted);
        EXPECT_EQ(s.boxOrigin, c.origin);
        EXPECT_EQ(s.resizeIndicator, c.indicator);
    }
}

TEST(ZVOAUViewSizing, TheWindowTakesTheContentSize)
{
    ZVOAUViewController editor;
    auto* view = new QWidget;
    view->resize(600, 400);
    editor.setAUCocoaView(view, false, false);
    EXPECT_EQ(editor.auContainer()->minimumSize(), QSize(600, 412));
    EXPECT_EQ(editor.auContainer()->maximumSize(), QSize(600, 412));
    // Qt counts from the top, while the sizing rules count from the bottom, so the origin of 8
    // becomes 412 - 400 - 8 = 4.
    EXPECT_EQ(view->pos(), QPoint(0, 4)) << "8 points above the content's bottom edge";
    auto* small = new QWidget;
    small->resize(200, 80);
    // The second view replaces the first, and the container must give up the fixed size of 600 by
    // 412. This view grows both ways, so it is stretched over the whole minimum content.
    editor.setAUCocoaView(small, true, true);
    EXPECT_EQ(editor.auContainer()->minimumSize(), QSize(340, 132));
    EXPECT_EQ(small->size(), QSize(340, 132));
}

// The world is a local static, built at first use and shared by the tests of this fixture. The
// plug-in instance is declared before the editor, so the editor that works on it is destroyed
// first.
struct Editor : ::testing::Test {
    static tsl::LV2World& world()
    {
        static tsl::LV2World w(TESSALINE_TEST_LV2_DIR);
        return w;
    }
    std::unique_ptr<tsl::LV2Instance> gain = world().instantiate("urn:tessaline:test:gain", 48000, 512);
    ZVOAUViewController editor;
};

TEST_F(Editor, GenericViewEditsTheParameters)
{
    editor.showCocoaViewForAU({gain.get()});
    EXPECT_EQ(editor.viewMenu()->count(), 1);
    EXPECT_EQ(editor.viewMenu()->itemText(0), "Generic View");
    ASSERT_EQ(editor.parameters().size(), 1u);
    const ZVOAUParameter& p = *editor.parameters().front();
    EXPECT_EQ(p.name(), "Gain");
    EXPECT_EQ(p.uniqueID(), "0");
    EXPECT_EQ(p.flags(), (std::vector<std::string> {"Readable", "Writable"}));
    auto* slider = editor.shownView()->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // The slider's travel is mapped onto the parameter's range. Half of it must set 5.0 in the
    // plug-in instance itself, not only in the view.
    slider->setValue(slider->maximum() / 2);
    EXPECT_FLOAT_EQ(gain->parameterValue(0), 5.0f);
    ZVOAUParameter writable(nullptr, {gain.get()}, 0);
    EXPECT_TRUE(writable.setStringValue("2.5"));
    EXPECT_FLOAT_EQ(gain->parameterValue(0), 2.5f);
    // Text that is no number is refused with false.
    EXPECT_FALSE(writable.setStringValue("loud"));
    EXPECT_GE(editor.auContainer()->minimumWidth(), ZVOAUViewSizing::kMinimumWidth);

    // The description is filled in by hand, as flagsFor needs no plug-in. The order of the texts
    // is part of what is expected, and an output parameter has no "Writable".
    tsl::LV2Parameter meter;
    meter.isOutput = true;
    meter.isLogarithmic = true;
    meter.scalePoints = {{"Off", 0}};
    EXPECT_EQ(
        ZVOAUParameter::flagsFor(meter),
        (std::vector<std::string> {"Meter (Read only)", "Values have strings", "Display logarithmic", "Readable"}));
}

// A preset named "../x" is saved below $HOME/.lv2, never beside it, and is
// offered and applied back by its listed text only.
TEST_F(Editor, PresetsStayInTheUsersFolderAndComeFromTheList)
{
    namespace fs = std::filesystem;
    tsl::test::TempDir root;
    const fs::path home = fs::path(root.path()) / "home";
    fs::create_directory(home);
    const char* old = std::getenv("HOME");
    // A later setenv may invalidate the pointer getenv returned, so the text is copied. The
    // optional keeps an unset HOME apart from an empty one, so that the end can put back either
    // state.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("HOME", home.c_str(), 1);
    editor.showCocoaViewForAU({gain.get()});
    ASSERT_TRUE(gain->setParameterValue(0, 7.0f));
    ASSERT_TRUE(editor.saveUserPreset("../x"));
    // Walks the temporary root and not just home, so a file that escaped beside home would be
    // found. Both paths are made canonical before the prefix is compared; otherwise links or ".."
    // in one of them could mislead it. Home itself is the one entry left out.
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        const std::string path = fs::canonical(entry.path()).string();
        if (entry.path() != home) {
            EXPECT_EQ(path.rfind(fs::canonical(home).string() + "/.lv2", 0), 0u) << path;
        }
    }
    // The slash in the name became an underscore, which leaves a single file name, and "user/"
    // tells where the preset comes from.
    EXPECT_EQ(editor.preset(), "user/.._x");
    const auto offered = editor.availablePresets();
    EXPECT_NE(std::find(offered.begin(), offered.end(), "user/.._x"), offered.end());

    // Moves the gain away from the saved value, so that the 7.0 below can only come from the
    // preset.
    ASSERT_TRUE(gain->setParameterValue(0, 1.0f));
    EXPECT_TRUE(editor.setPreset("user/.._x"));
    EXPECT_FLOAT_EQ(gain->parameterValue(0), 7.0f);
    // One value climbs out by "..", one has no prefix and one is an absolute path. They share one
    // error, while the well-formed but unknown name further down gets a different text.
    for (const char* bad : {"user/../x", "x", "/etc/passwd"}) {
        EXPECT_FALSE(editor.setPreset(bad)) << bad;
        EXPECT_EQ(editor.errorNumber(), -1708);
        EXPECT_EQ(editor.errorMessage(), "Invalid value for audio unit preset.") << bad;
    }
    EXPECT_FALSE(editor.setPreset("factory/missing"));
    EXPECT_EQ(editor.errorMessage(), "The desired audio unit preset is not available.");
    if (saved)
        setenv("HOME", saved->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(Editor, EditorWindowIsReadable)
{
    editor.showCocoaViewForAU({gain.get()});
    // Each problem is reported as a failure of its own, so one run shows the whole list.
    for (const auto& problem : tsl::test::readabilityProblemsWhenShown(&editor))
        ADD_FAILURE() << problem;
}

// The drawer opens and closes from its toolbar item, whose title follows;
// it lists the offered presets, and it and the save sheet read at their
// default sizes. The sheet's OK saves under the typed name.
TEST_F(Editor, PresetsDrawerAndSaveSheet)
{
    namespace fs = std::filesystem;
    tsl::test::TempDir root;
    const char* old = std::getenv("HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // Points HOME at an empty folder, so the drawer lists no presets from the account running the
    // test. That is why exactly one is expected after the save.
    setenv("HOME", root.path().c_str(), 1);
    editor.showCocoaViewForAU({gain.get()});
    EXPECT_FALSE(editor.auPresetsDrawerIsVisible());
    EXPECT_EQ(editor.showHidePresetsAction()->text(), "Show Presets");
    editor.showHidePresetsAction()->trigger();
    EXPECT_TRUE(editor.auPresetsDrawerIsVisible());
    EXPECT_EQ(editor.showHidePresetsAction()->text(), "Hide Presets");
    for (const auto& problem : tsl::test::readabilityProblemsWhenShown(&editor))
        ADD_FAILURE() << "with the drawer: " << problem;

    // The sheet does not block: the call returns with it open, and the test can type the name and
    // confirm.
    editor.iaAUSavePresetAction();
    QDialog* sheet = editor.savePresetSheet();
    ASSERT_TRUE(sheet->isVisible());
    for (const auto& problem : tsl::test::readabilityProblemsWhenShown(sheet))
        ADD_FAILURE() << "the save sheet: " << problem;
    sheet->findChild<QLineEdit*>()->setText("Quiet");
    editor.saveAUPresetSheetOKAction();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(editor.preset(), "user/Quiet");
    auto* list = editor.presetsDrawer()->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "user/Quiet");
    // Being listed is not enough: the button stays disabled until a preset that has a file is
    // selected.
    EXPECT_FALSE(editor.showPresetInFinderButton()->isEnabled());
    list->setCurrentRow(0);
    EXPECT_TRUE(editor.showPresetInFinderButton()->isEnabled()) << "a preset file of the user's";

    editor.toggleAUPresetsDrawer();
    EXPECT_FALSE(editor.auPresetsDrawerIsVisible());
    EXPECT_EQ(editor.showHidePresetsAction()->text(), "Show Presets");
    // The drawer is opened again first, so that closing it can only be the work of removeAUView.
    // The toolbar item is disabled along with it.
    editor.openAUPresetsDrawer();
    editor.removeAUView();
    EXPECT_FALSE(editor.auPresetsDrawerIsVisible()) << "no plug-in, no presets";
    EXPECT_FALSE(editor.showHidePresetsAction()->isEnabled());
    editor.close();
    if (saved)
        setenv("HOME", saved->c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(ZVOAUViewControllerIdentity, UniqueIDsAndNames)
{
    ZVOAUViewController a, b;
    // The ID starts with the process number, and what follows must differ between two editors of
    // one process.
    EXPECT_EQ(a.uniqueID().rfind("AUV-" + std::to_string(getpid()) + "-", 0), 0u);
    EXPECT_NE(a.uniqueID(), b.uniqueID());
    EXPECT_EQ(a.name().rfind("Untitled ", 0), 0u);
    // Removing the view when no plug-in was ever shown is allowed and leaves no parameters and the
    // preset "None".
    a.removeAUView();
    EXPECT_TRUE(a.parameters().empty());
    EXPECT_EQ(a.preset(), "None");
}

} // namespace
