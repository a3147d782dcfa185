// The project window's toolbar: the saved item set (without kinds that are
// gone), the customise dialog of the tool windows, and the Tools button's
// image at both sizes, also switched while the dialog is open.
#include "WhenDialogOpens.h"

#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVOProjectValidation.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOToolbarCustomizeDialog.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::string>;
// The defaults entry that holds the project toolbar's item set. The tests write it to stand for an
// earlier session and read it back to see what the dialog saved.
const std::string kKey = std::string("Toolbar Configuration ") + ZEVOToolbarIdentifier;

// Gives all three names the same text, so the kind's toolbar identifier equals the name passed in.
ZEVOToolKind kind(const char* name)
{
    ZEVOToolKind k;
    k.name = k.bundleName = k.label = name;
    return k;
}

// Saves an item set as an array of strings, in toolbar order.
void store(const Ids& identifiers)
{
    tsl::Array stored;
    for (const std::string& id : identifiers)
        stored.push_back(tsl::Value(id));
    tsl::UserDefaults::standard().setObject(tsl::Value(stored), kKey);
}

// The standard defaults are shared by all tests in the process, so the saved set is removed before
// and after each one. A leftover would replace the default set that the first test expects.
class ProjectToolbar : public ::testing::Test {
protected:
    void SetUp() override { tsl::UserDefaults::standard().removeObjectForKey(kKey); }
    void TearDown() override { tsl::UserDefaults::standard().removeObjectForKey(kKey); }
};

TEST_F(ProjectToolbar, ASavedSetShowsWhatIsStillRegistered)
{
    {
        ZEVOProjectWindow window;
        EXPECT_EQ(window.toolbarItemIdentifiers(), ZEVOProjectValidation::defaultItemIdentifiers());
    }
    // "Gone Kind" is never registered, so four of the five identifiers remain, in their saved
    // order. Oscilloscope is registered only after the window is built and still has to take its
    // saved place.
    store({ZEVODeviceIOItemIdentifier, "Gone Kind", "Oscilloscope", ZEVOProjectValidation::kSeparator,
           ZEVONewToolsItemIdentifier});
    ZEVOProjectWindow window;
    window.addToolKind(kind("Oscilloscope"), 1);
    EXPECT_EQ(window.toolbarItemIdentifiers(),
              (Ids {ZEVODeviceIOItemIdentifier, "Oscilloscope", ZEVOProjectValidation::kSeparator,
                    ZEVONewToolsItemIdentifier}));
    // The kind's item on the toolbar is the one that makes a new tool.
    EXPECT_EQ(window.mainToolbar()->actions().at(1), window.toolKindToolbar()->actions().at(0));
}

TEST_F(ProjectToolbar, TheCustomiseDialogSavesTheNewSetUnderTheToolbarsIdentifier)
{
    ZEVOProjectWindow window;
    window.addToolKind(kind("Oscilloscope"), 1);
    // The starting text makes the check below fail if the dialog never opens.
    std::vector<std::string> problems {"not opened"};
    // The callback has to be set up before the palette is run, since it is what fills in and
    // closes the dialog.
    whenDialogOpens<ZEVOToolbarCustomizeDialog>([&](ZEVOToolbarCustomizeDialog* dialog) {
        problems = tsl::test::readabilityProblems(dialog);
        dialog->addIdentifier("Oscilloscope");
        dialog->accept();
    });
    window.runToolbarCustomizationPalette();
    EXPECT_TRUE(problems.empty()) << problems.front();
    const Ids shown = window.toolbarItemIdentifiers();
    EXPECT_EQ(shown.back(), "Oscilloscope");
    Ids stored;
    for (const tsl::Value& v : tsl::UserDefaults::standard().arrayForKey(kKey))
        stored.push_back(v.toString());
    EXPECT_EQ(stored, shown);
}

// Mode 2 gives 24 pixel icons, modes 1 and 0 give 32. Mode 2 comes twice so that the change from
// large back to small is covered too.
TEST_F(ProjectToolbar, TheToolsButtonTakesTheImageOfTheToolbarsSize)
{
    ZEVOProjectWindow window;
    struct Case {
        int mode;
        const char* image;
        int side;
    };
    for (const Case& c : {Case {2, "ToolsIcon24", 24}, Case {1, "ToolsIcon32", 32}, Case {2, "ToolsIcon24", 24},
                          Case {0, "ToolsIcon32", 32}}) {
        window.setToolbarSizeMode(c.mode);
        EXPECT_EQ(window.toolsIconName(), c.image) << c.mode;
        EXPECT_EQ(window.newToolButton()->iconSize(), QSize(c.side, c.side)) << c.mode;
        EXPECT_EQ(window.mainToolbar()->iconSize(), QSize(c.side, c.side)) << c.mode;
    }
}

TEST_F(ProjectToolbar, TheSizeSwitchesWhileTheCustomiseDialogIsOpen)
{
    ZEVOProjectWindow window;
    QAction* menuItem = window.findChild<QAction*>(QStringLiteral("Small Toolbar Icons"));
    ASSERT_NE(menuItem, nullptr);
    // Filled while the dialog is open and checked after it has closed.
    struct Seen {
        bool boxShown = false;
        std::vector<std::string> problems {"not opened"};
        std::vector<QString> images;
        std::vector<QSize> sizes;
        std::vector<bool> menuChecks;
    } seen;
    whenDialogOpens<ZEVOToolbarCustomizeDialog>([&](ZEVOToolbarCustomizeDialog* dialog) {
        QCheckBox* box = dialog->smallSizeBox();
        seen.boxShown = box->isVisible() && !box->isChecked();
        seen.problems = tsl::test::readabilityProblems(dialog);
        // The box starts unticked, so three clicks go small, large, small and leave the toolbar at
        // 24 pixels.
        for (int click = 0; click < 3; ++click) {
            // Half the height in from the left hits the tick mark itself, however wide the label
            // is: a box 20 high is clicked at (10, 10).
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
            seen.images.push_back(window.toolsIconName());
            seen.sizes.push_back(window.newToolButton()->iconSize());
            seen.menuChecks.push_back(menuItem->isChecked());
        }
        dialog->reject();
    });
    window.runToolbarCustomizationPalette();
    EXPECT_TRUE(seen.boxShown);
    EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
    EXPECT_EQ(seen.images, (std::vector<QString> {"ToolsIcon24", "ToolsIcon32", "ToolsIcon24"}));
    EXPECT_EQ(seen.sizes, (std::vector<QSize> {QSize(24, 24), QSize(32, 32), QSize(24, 24)}));
    EXPECT_EQ(seen.menuChecks, (std::vector<bool> {true, false, true}));
    // Cancelling the item set keeps the size, which applied at once.
    EXPECT_EQ(window.toolsIconName(), "ToolsIcon24");
    EXPECT_EQ(window.mainToolbar()->iconSize(), QSize(24, 24));

    // The next dialog opens with the box ticked.
    bool openedSmall = false;
    whenDialogOpens<ZEVOToolbarCustomizeDialog>([&](ZEVOToolbarCustomizeDialog* dialog) {
        openedSmall = dialog->smallSizeBox()->isChecked();
        dialog->reject();
    });
    window.runToolbarCustomizationPalette();
    EXPECT_TRUE(openedSmall);

    // A toolbar that offers no sizes (a tool window's) shows no box.
    ZEVOToolbarCustomizeDialog plain({}, {}, {});
    // This dialog is never shown, so isVisible() would be false in any case. isHidden() is true
    // only if the box was hidden explicitly.
    EXPECT_TRUE(plain.smallSizeBox()->isHidden());
}

} // namespace
