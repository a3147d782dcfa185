// The registry asks a kind for its preferences page once, when it registers
// the kind, and names the page after the kind; the application's
// Preferences window gets the page, and its menu item and the tools'
// display button open the window.

#include "ShellFixture.h"

#include "ZEVODisplayPrefsPage.h"
#include "ZEVOPreferencesWindowController.h"
#include "ZEVOProjectWindow.h"
#include "ZEVOToolRegistry.h"

#include "ZEVOPlugIn.h"
#include "ZVOPreferencesPane.h"

#include <QAction>
#include <QMenuBar>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A page that counts how often its defaults are registered. It has an empty widget as its view,
// since the Preferences window needs something to show.
class CountingPane : public ZVOPreferencesPane {
public:
    CountingPane() { setPreferencesView(new QWidget); }
    void setUserDefaults() override { ++registrations; }
    int registrations = 0;
};

// A kind with fixed answers except for its name and whether it has a page. It makes no windows,
// initWithWindowName() giving nullptr, which is enough because these tests only register kinds.
class KindWithPane : public ZEVOPlugInClass {
public:
    explicit KindWithPane(bool hasPane, std::string name = "Sample Analyzer")
        : hasPane_(hasPane),
          name_(std::move(name))
    {
    }
    std::string plugInPreferredName() const override { return name_; }
    bool isLiveTool() const override { return true; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return hasPane_; }
    // Makes the page at the first request and hands out the same one afterwards; the kind keeps
    // ownership. The counter goes up at each request, not just at the making, so it shows a second
    // question that would otherwise leave no trace.
    ZVOPreferencesPane* preferencesPane() override
    {
        ++asked;
        if (!pane)
            pane = ZVOPreferencesPane::load<CountingPane>();
        return pane.get();
    }
    std::unique_ptr<ZEVOPlugIn> initWithWindowName(const std::string&) override { return nullptr; }

    std::unique_ptr<CountingPane> pane;
    int asked = 0;

private:
    bool hasPane_;
    std::string name_;
};

// Looks one level deep, through the items of each menu in the menu bar, for an exactly equal text;
// nullptr when there is none.
QAction* menuItem(QWidget* window, const QString& title)
{
    for (QAction* menu : window->findChild<QMenuBar*>()->actions())
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->text() == title)
                    return item;
    return nullptr;
}

QIcon redIcon()
{
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

TEST(ToolPreferencesPane, TheRegistryAsksOnceAndNamesThePageAfterTheKind)
{
    ZEVOToolRegistry registry;
    // The spy has to listen before addTool(), or the signal sent during the registration would be
    // missed.
    QSignalSpy registered(&registry, &ZEVOToolRegistry::kindRegistered);
    KindWithPane kind(true);
    const QIcon icon = redIcon();
    ASSERT_TRUE(registry.addTool("Sample Analyzer", &kind, "Sample", icon));

    // One question, one page made and one registration of defaults: these three together show that
    // the registry does all of it within addTool().
    EXPECT_EQ(kind.asked, 1);
    ASSERT_NE(kind.pane, nullptr);
    EXPECT_EQ(kind.pane->registrations, 1) << "making the page registered the kind's defaults";
    EXPECT_EQ(registry.kind(0).preferencesPane, kind.pane.get());
    EXPECT_EQ(kind.pane->identifier(), "Sample Analyzer");
    // The short name given to addTool() goes to the toolbar, while the identifier and the palette
    // label keep the kind's full name.
    EXPECT_EQ(kind.pane->label(), "Sample") << "the toolbar label";
    EXPECT_EQ(kind.pane->paletteLabel(), "Sample Analyzer");
    // Equal cache keys mean that the page has the very icon given to addTool(), not one that
    // merely looks like it.
    EXPECT_EQ(kind.pane->image().cacheKey(), icon.cacheKey());
    EXPECT_EQ(registered.count(), 1);

    // A kind refused for its repeated name is not asked again.
    EXPECT_FALSE(registry.addTool("Sample Analyzer", &kind, "", icon));
    EXPECT_EQ(kind.asked, 1);
    EXPECT_EQ(kind.pane->registrations, 1);
}

TEST(ToolPreferencesPane, AKindWithoutPageIsNeverAskedForOne)
{
    ZEVOToolRegistry registry;
    KindWithPane kind(false);
    // Registration succeeds without a page. The registry goes by hasPreferencesPane() here and
    // leaves preferencesPane() uncalled, and the kind's entry holds nullptr.
    ASSERT_TRUE(registry.addTool("Sample Analyzer", &kind, "", {}));
    EXPECT_EQ(kind.asked, 0);
    EXPECT_EQ(registry.kind(0).preferencesPane, nullptr);
}

using PreferencesMenu = ShellFixture;

TEST_F(PreferencesMenu, KindsWithAPageAddItToTheWindowAndKindsWithoutAddNone)
{
    ZEVOLaunchOptions options = shellTestOptions(presenter);
    options.builtInTools = [] {
        // The tools are pushed one by one because each owns its kind through a unique_ptr, and a
        // braced list could only copy its elements.
        std::vector<ZEVOBuiltInTool> tools;
        tools.push_back({std::make_unique<KindWithPane>(true, "Paged Tool"), "Paged Tool", redIcon()});
        tools.push_back({std::make_unique<KindWithPane>(false, "Plain Tool"), "Plain Tool", {}});
        return tools;
    };
    delegate = std::make_unique<ZEVOApplicationDelegate>(std::move(options));
    // No full launch is needed: the kinds are registered and their pages added by the end of this
    // call.
    delegate->applicationWillFinishLaunching();

    ZEVOPreferencesWindowController& window = delegate->preferencesWindow();
    // The application's own two pages come first and the kinds' pages after them. "Plain Tool" is
    // registered as well but must not appear.
    EXPECT_EQ(window.defaultItemIdentifiers(),
              (std::vector<std::string> {ZEVOPreferencesWindowController::kGeneralItem,
                                         ZEVOPreferencesWindowController::kDisplayItem, "Paged Tool"}))
        << "the test plug-ins and the plain kind bring no page";
    ASSERT_NE(window.toolbarItem("Paged Tool"), nullptr);
    EXPECT_EQ(window.toolbarItem("Paged Tool")->toolTip(), "Paged Tool Preferences");
    EXPECT_TRUE(window.showPrefsPane("Paged Tool"));
}

TEST_F(PreferencesMenu, TheMenuItemOpensTheWindowAndTheDisplayButtonItsDisplayPage)
{
    launch();
    ZEVOPreferencesWindowController& window = delegate->preferencesWindow();
    EXPECT_FALSE(window.isVisible());
    // The title ends in the single ellipsis character, not three dots, and is compared exactly.
    QAction* item = menuItem(&delegate->projectWindow(), QStringLiteral("Preferences…"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.selectedItemIdentifier(), ZEVOPreferencesWindowController::kGeneralItem);
    // Closed again so that the visibility checked next can come only from the second way of
    // opening it.
    window.close();

    delegate->openPreferencesWindowWithDisplay();
    EXPECT_TRUE(window.isVisible()) << "no alert any more: the window itself";
    // The window was last left on the general page, so the display page has to be chosen by this
    // call.
    EXPECT_EQ(window.selectedItemIdentifier(), ZEVOPreferencesWindowController::kDisplayItem);
    EXPECT_EQ(window.shownPage(), static_cast<QWidget*>(window.displayPage()));
    window.close();
}
