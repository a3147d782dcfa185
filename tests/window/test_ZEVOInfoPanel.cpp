// The information panel's rows: values change in place, a new set of
// labels lays the rows out anew, and the text reads as label and value.

#include "ZEVOInfoPanel.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Collects the QLabels found below the panel's widget, row names and headings included, although
// the name speaks of values only. A row with a value therefore adds two and a heading one.
std::vector<QLabel*> valueLabels(ZEVOInfoPanel& panel)
{
    std::vector<QLabel*> values;
    for (QLabel* label : panel.widget()->findChildren<QLabel*>())
        values.push_back(label);
    return values;
}

} // namespace

TEST(ZEVOInfoPanel, NewValuesKeepTheRowsAndNewLabelsRebuildThem)
{
    ZEVOInfoPanel panel;
    panel.setRows({{"Fs:", "48.00 kHz"}, {"Input 1", ""}, {"RMS:", "0.354 V"}});
    const std::vector<QLabel*> before = valueLabels(panel);
    // Three rows give 2 + 1 + 2 = 5 labels, since the heading "Input 1" has an empty value.
    ASSERT_EQ(before.size(), 5u) << "a heading has no value label";

    panel.setRows({{"Fs:", "44.10 kHz"}, {"Input 1", ""}, {"RMS:", "0.200 V"}});
    // The vectors hold pointers, so equality proves that the same label objects are still there,
    // not just that the texts agree.
    EXPECT_EQ(valueLabels(panel), before) << "the same labels only change their values";
    bool shown = false;
    for (QLabel* label : before)
        shown = shown || label->text() == QStringLiteral("44.10 kHz");
    EXPECT_TRUE(shown);
    // A row with a value is written as label, tab, value; the heading's line has no tab.
    EXPECT_EQ(panel.text(), "Fs:\t44.10 kHz\nInput 1\nRMS:\t0.200 V\n");

    // Another line joins the list: the rows are laid out again.
    panel.setRows({{"Fs:", "44.10 kHz"}, {"Lost frames:", "0"}, {"Input 1", ""}, {"RMS:", "0.200 V"}});
    // Four rows give 2 + 2 + 1 + 2 = 7. No event loop runs here, so labels of the old layout that
    // were only marked for later deletion would still be counted.
    EXPECT_EQ(valueLabels(panel).size(), 7u);
    EXPECT_EQ(panel.rows()[1], (ZEVOInfoRow {"Lost frames:", "0"}));
    panel.setRows({});
    EXPECT_TRUE(valueLabels(panel).empty());
    EXPECT_EQ(panel.text(), "");
}

TEST(ZEVOInfoPanel, TextFormReplacesTheRowsAndBack)
{
    ZEVOInfoPanel panel;
    panel.setRows({{"Fs:", "48.00 kHz"}, {"RMS:", "0.354 V"}});
    panel.setText("dF:\t\t10.000 Hz\nInput 1:\n\t0.354 V rms\n");
    EXPECT_TRUE(panel.showsText());
    EXPECT_TRUE(valueLabels(panel).empty()) << "the rows give way to the text";
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_EQ(panel.text(), "dF:\t\t10.000 Hz\nInput 1:\n\t0.354 V rms\n");
    auto* view = panel.widget()->findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->toPlainText().toStdString(), panel.text());

    panel.setRows({{"Fs:", "44.10 kHz"}});
    EXPECT_FALSE(panel.showsText());
    // The pointer from above is used again, so going back to rows must hide the text view and not
    // delete it. The panel was never shown, which is why isHidden() is asked: isVisible() would be
    // false either way.
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(panel.text(), "Fs:\t44.10 kHz\n");
}
