// The project window's toolbar: the saved item set (without kinds that are
// gone), the customise dialog of the tool windows, and the Tools button's
// image at both sizes.
#include "WhenDialogOpens.h"

#include "ReadabilityCheck.h"
#include "UserDefaults.h"
#include "ZEVOProjectValidation.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOToolbarCustomizeDialog.h"

#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::string>;
const std::string kKey = std::string("Toolbar Configuration ") + ZEVOToolbarIdentifier;

ZEVOToolKind kind(const char* name)
{
    ZEVOToolKind k;
    k.name = k.bundleName = k.label = name;
    return k;
}

void store(const Ids& identifiers)
{
    tsl::Array stored;
    for (const std::string& id : identifiers)
        stored.push_back(tsl::Value(id));
    tsl::UserDefaults::standard().setObject(tsl::Value(stored), kKey);
}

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
    std::vector<std::string> problems {"not opened"};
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

} // namespace
