// The project window's toolbar items and menu commands: which are enabled
// in each state of the application, the Start All command's title, and the
// toolbar's item lists.
#include "ZEVOProjectValidation.h"
#include "ZEVOProjectWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using namespace ZEVOProjectValidation;

// No tool; tools open but none armed; one armed and running.
ZEVOValidationState states[3] = {
    {true, 0, false, {"Oscilloscope", "FFT Analyzer"}},
    {true, 0, false, {"Oscilloscope", "FFT Analyzer"}},
    {true, 1, true, {"Oscilloscope", "FFT Analyzer"}},
};

// Checks each title against all three states, where the position in a row's flags is the index
// into states. "Start All Tools", for example, expects {false, false, true} because only states[2]
// has a tool count of 1 and a running tool. Titles the validator does not know come back enabled.
TEST(ProjectValidation, MenuCommandsByTheBeginningOfTheirTitle)
{
    // The flags run parallel to states, so another state means widening this array, states and the
    // loop bound together.
    struct Case {
        const char* title;
        bool enabled[3];
    };
    const Case cases[] = {
        {"New Project", {true, true, true}},
        {"New Oscilloscope", {true, true, true}},
        {"Open…", {true, true, true}},
        {"Save Project As…", {true, true, true}},
        {"Save Project", {true, true, true}},
        {"Close", {true, true, true}},
        {"Capture All Data", {false, false, true}},
        {"Export All Data…", {false, false, true}},
        {"Start All Tools", {false, false, true}},
        {"Stop All Tools", {false, false, true}},
        {"Select Data", {false, false, false}},
        {"Pan Display", {false, false, false}},
        {"Zoom Display", {false, false, false}},
        {"3D Trackball", {false, false, false}},
        // Case-sensitive and literal; a shorter title does not match.
        {"capture all data", {true, true, true}},
        {"Zoom", {true, true, true}},
        {"Quit", {true, true, true}},
    };
    // The table holds titles with a non-ASCII ellipsis, so they are decoded as UTF-8 before
    // matching.
    for (const Case& c : cases)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(validateMenuItem(QString::fromUtf8(c.title), states[s]).enabled, c.enabled[s])
                << c.title << " in state " << s;

    // The returned title follows the state, not the title passed in: a leftover "Stop All Tools"
    // turns back into "Start All Tools" once nothing runs.
    EXPECT_EQ(validateMenuItem("Stop All Tools", states[0]).title, QStringLiteral("Start All Tools"));
    EXPECT_EQ(validateMenuItem("Start All Tools", states[2]).title, QStringLiteral("Stop All Tools"));
    // Unchecking is reported apart from enabling, so a mouse mode loses its check mark as well as
    // being disabled.
    EXPECT_TRUE(validateMenuItem("3D Trackball", states[2]).uncheck);
    EXPECT_FALSE(validateMenuItem("Close", states[2]).uncheck);

    // The window hidden: what needs it is disabled.
    ZEVOValidationState hidden = states[2];
    // The copy starts from the running state, in which these commands are enabled, so a disabled
    // result can only come from the hidden window.
    hidden.projectWindowVisible = false;
    for (const char* title : {"New Oscilloscope", "Save Project As…", "Close"})
        EXPECT_FALSE(validateMenuItem(title, hidden).enabled) << title;
    EXPECT_TRUE(validateMenuItem("New Project", hidden).enabled);
}

TEST(ProjectValidation, ToolbarItemsByIdentifier)
{
    struct Case {
        std::string identifier;
        bool enabled[3];
    };
    const Case cases[] = {
        {ZEVODeviceIOItemIdentifier, {true, true, true}},
        {ZEVONewToolsItemIdentifier, {true, true, true}},
        {kPrint, {true, true, true}},
        {ZEVOStartToolsItemIdentifier, {false, false, true}},
        {ZEVOCaptureAllDataItemIdentifier, {false, false, true}},
        {ZEVOExportAllDataItemIdentifier, {false, false, true}},
        {"FFT Analyzer", {true, true, true}},
        // A kind saved in a configuration but no longer registered.
        {"Spectrum Bench", {false, false, false}},
        {kSeparator, {false, false, false}},
    };
    // The state's list of kinds decides the tool rows: "FFT Analyzer" is in that list in all three
    // states, "Spectrum Bench" in none.
    for (const Case& c : cases)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(validateToolbarItem(c.identifier, states[s]), c.enabled[s]) << c.identifier << " " << s;
}

TEST(ProjectValidation, TheToolbarListsEndWithTheKinds)
{
    const std::vector<std::string> defaults = defaultItemIdentifiers();
    // Asserted, because front(), back() and the index below are undefined on a list that is too
    // short.
    ASSERT_EQ(defaults.size(), 7u);
    EXPECT_EQ(defaults.front(), ZEVODeviceIOItemIdentifier);
    EXPECT_EQ(defaults[1], kFlexibleSpace);
    EXPECT_EQ(defaults.back(), ZEVONewToolsItemIdentifier);
    const std::vector<std::string> allowed = allowedItemIdentifiers({"Oscilloscope", "FFT Analyzer"});
    // Nine fixed identifiers at 0 to 8, then the two kinds passed in, at 9 and 10 in their given
    // order.
    ASSERT_EQ(allowed.size(), 11u);
    EXPECT_EQ(allowed[5], kCustomize);
    EXPECT_EQ(allowed[9], "Oscilloscope");
    EXPECT_EQ(allowed[10], "FFT Analyzer");
}

// A menu validates as it opens; the mouse modes stay off in this window.
TEST(ProjectValidation, TheWindowValidatesEachMenuAsItOpens)
{
    ZEVOProjectWindow window;
    window.setDeviceWindowAvailable(true);
    ZEVOValidationState state {true, 0, false, {}};
    // Captured by reference, so the changes made to state below are seen at the next validation
    // without setting the callback again.
    window.validationState = [&state] { return state; };
    // Enabled and checked beforehand, so that the later checks pass only if validation really
    // clears both.
    window.mouseZoomCursorMenuItem()->setEnabled(true);
    window.mouseZoomCursorMenuItem()->setChecked(true);
    QAction* start = window.action(ZEVOStartToolsItemIdentifier);
    state.totalToolCount = 1;
    state.anyToolRunning = true;
    // Emitting the signal by hand runs the validation without putting a menu on screen.
    emit window.toolsMenu()->aboutToShow();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(window.findChild<QAction*>("Start All Menu Item")->text(), "Stop All Tools");
    EXPECT_FALSE(window.mouseZoomCursorMenuItem()->isEnabled());
    EXPECT_FALSE(window.mouseZoomCursorMenuItem()->isChecked());
    EXPECT_TRUE(window.action(ZEVODeviceIOItemIdentifier)->isEnabled());

    state.totalToolCount = 0;
    // Called directly this time, with no menu opening. anyToolRunning is still true here, so the
    // tool count of 0 alone disables Start.
    window.validateItems();
    EXPECT_FALSE(start->isEnabled());
}

} // namespace
