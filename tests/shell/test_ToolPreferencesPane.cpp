// The registry asks a kind for its preferences page once, when it registers
// the kind, and names the page after the kind.

#include "ZEVOToolRegistry.h"

#include "ZEVOPlugIn.h"
#include "ZVOPreferencesPane.h"

#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class CountingPane : public ZVOPreferencesPane {
public:
    void setUserDefaults() override { ++registrations; }
    int registrations = 0;
};

class KindWithPane : public ZEVOPlugInClass {
public:
    explicit KindWithPane(bool hasPane) : hasPane_(hasPane) {}
    std::string plugInPreferredName() const override { return "Sample Analyzer"; }
    bool isLiveTool() const override { return true; }
    bool supportsDataExport() const override { return false; }
    bool supportsDataCapture() const override { return false; }
    bool hasSavePanelAccessoryView() const override { return false; }
    bool hasPreferencesPane() const override { return hasPane_; }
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
};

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
    QSignalSpy registered(&registry, &ZEVOToolRegistry::kindRegistered);
    KindWithPane kind(true);
    const QIcon icon = redIcon();
    ASSERT_TRUE(registry.addTool("Sample Analyzer", &kind, "Sample", icon));

    EXPECT_EQ(kind.asked, 1);
    ASSERT_NE(kind.pane, nullptr);
    EXPECT_EQ(kind.pane->registrations, 1) << "making the page registered the kind's defaults";
    EXPECT_EQ(registry.kind(0).preferencesPane, kind.pane.get());
    EXPECT_EQ(kind.pane->identifier(), "Sample Analyzer");
    EXPECT_EQ(kind.pane->label(), "Sample") << "the toolbar label";
    EXPECT_EQ(kind.pane->paletteLabel(), "Sample Analyzer");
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
    ASSERT_TRUE(registry.addTool("Sample Analyzer", &kind, "", {}));
    EXPECT_EQ(kind.asked, 0);
    EXPECT_EQ(registry.kind(0).preferencesPane, nullptr);
}
