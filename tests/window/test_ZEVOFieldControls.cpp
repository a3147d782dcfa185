// Controls bound to a settings table over a value the owner holds: a
// pushed value shows in every control without counting as the user's
// change; a user's change goes through the field's range, writes the
// value and runs the action once; refused text or a number out of range
// shows the value again; a script's change shows in the control.

#include "ZEVOFieldControls.h"

#include "FieldTable.h"
#include "FourCharCodeLiteral.h"
#include "ScriptCommand.h"
#include "ScriptFieldProperties.h"
#include "ScriptProperties.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tsl::FieldScriptKind;
using tsl::FieldType;

// The defaults are the state each test starts from, and the defaulted comparison lets a test check
// all six members at once, so a stray write to a neighbouring member fails too.
struct Settings {
    std::int32_t mode = 0;
    std::int32_t code = 20;
    bool on = false;
    std::int32_t count = 1;
    double overlap = 0.0;
    double level = 0.0;
    bool operator==(const Settings&) const = default;
};

// Plays the owner of the values. Each action appends its name to `actions`, so the log shows which
// actions ran, how often and in what order.
struct Tool {
    Settings settings;
    std::vector<std::string> actions;
    static const tsl::FieldTable<Tool>& table();
};

// The closure keeps the pointer, not a copy of the text, so `name` must outlive the table; the
// string literals passed here do.
std::function<void(Tool&)> logs(const char* name)
{
    return [name](Tool& t) { t.actions.emplace_back(name); };
}

const tsl::FieldTable<Tool>& Tool::table()
{
    // Built on the first call and shared by every test. It refers to settings through member
    // pointers, so it holds no state of a particular Tool.
    static const tsl::FieldTable<Tool> t = [] {
        tsl::FieldTable<Tool> t;
        // The value is an index from 0 to 2 and the three codes stand in the same order, so a
        // script that sends "MdC " stores 2. Adding a mode means extending both the range and the
        // codes.
        t.member("ModeKey", FieldType::Int32, &Tool::settings, &Settings::mode)
            .within(0, 2)
            .codes({tsl::fourCharCode("MdA "), tsl::fourCharCode("MdB "), tsl::fourCharCode("MdC ")}, "", "")
            .scripted(FieldScriptKind::Code, "mode")
            .onChange(logs("mode"));
        t.member("CodeKey", FieldType::Int32, &Tool::settings, &Settings::code).within(10, 30).onChange(logs("code"));
        t.member("OnKey", FieldType::Bool, &Tool::settings, &Settings::on)
            .scripted(FieldScriptKind::Boolean, "on")
            .onChange(logs("on"));
        t.member("CountKey", FieldType::Int32, &Tool::settings, &Settings::count)
            .within(1, 100)
            .scripted(FieldScriptKind::Integer, "count")
            .onChange(logs("count"));
        t.member("OverlapKey", FieldType::Double, &Tool::settings, &Settings::overlap)
            .within(0, 99)
            .scripted(FieldScriptKind::Real, "overlap")
            .onChange(logs("overlap"));
        // Narrower than the slider's own travel, so a slider position can ask for a level the
        // field refuses.
        t.member("LevelKey", FieldType::Double, &Tool::settings, &Settings::level)
            .within(-20, 0)
            .onChange(logs("level"));
        return t;
    }();
    return t;
}

struct Bound {
    Tool tool;
    QComboBox mode;
    QComboBox code;
    QCheckBox on;
    QLineEdit count;
    QLineEdit overlap;
    QSlider level;
    // Declared last so that the tool and the controls exist before it is built and are destroyed
    // after it.
    ZEVOFieldControls<Tool> fields {Tool::table(), tool};

    Bound()
    {
        mode.addItems({"A", "B", "C"});
        // Each item carries its code as data, and the codes differ from the positions: index 0
        // holds 10. That tells a binding by code from one by index.
        for (int c : {10, 20, 30})
            code.addItem(QString::number(c), QVariant::fromValue<qlonglong>(c));
        // A new QSlider runs from 0 to 99 and would clamp negative positions to 0, so the range is
        // set before use.
        level.setRange(-60, 0);
        fields.popupIndex("ModeKey", &mode);
        fields.popupCode("CodeKey", &code);
        fields.checkBox("OnKey", &on);
        fields.numberField("CountKey", &count);
        fields.numberField("OverlapKey", &overlap);
        // One slider step is 0.5 of the value: position -15 stands for -7.5.
        fields.slider("LevelKey", &level, 0.5);
    }

    // Qt emits `activated` only when the user picks an item, not from setCurrentIndex, so it is
    // emitted by hand.
    void choose(QComboBox& popup, int index)
    {
        popup.setCurrentIndex(index);
        emit popup.activated(index);
    }
    // setText does not emit `editingFinished`, so the end of editing is signalled by hand.
    void type(QLineEdit& edit, const QString& text)
    {
        edit.setText(text);
        emit edit.editingFinished();
    }
};

// Every member differs from its default and lies within its field's range, so a control that was
// not updated cannot pass by chance.
Settings changed()
{
    Settings s;
    s.mode = 2;
    s.code = 30;
    s.on = true;
    s.count = 16;
    s.overlap = 62.5;
    s.level = -7.5;
    return s;
}

} // namespace

TEST(ZEVOFieldControls, PushShowsEveryValueWithoutRunningActions)
{
    Bound b;
    b.tool.settings = changed();
    b.fields.pushAll();
    EXPECT_EQ(b.mode.currentIndex(), 2);
    EXPECT_EQ(b.code.currentData().toLongLong(), 30);
    EXPECT_TRUE(b.on.isChecked());
    EXPECT_EQ(b.count.text(), "16");
    EXPECT_EQ(b.overlap.text(), "62.5");
    EXPECT_EQ(b.level.value(), -15);
    EXPECT_TRUE(b.tool.actions.empty()) << "showing the value is no change";
    EXPECT_EQ(b.tool.settings, changed());

    // An index or code the popup lacks selects nothing rather than another.
    b.tool.settings.code = 25;
    // 25 is within the field's 10 to 30, but the popup offers only 10, 20 and 30.
    b.fields.push("CodeKey");
    EXPECT_EQ(b.code.currentIndex(), -1);
}

TEST(ZEVOFieldControls, UsersChangesWriteTheValueAndRunTheActionOnce)
{
    Bound b;
    b.choose(b.mode, 1);
    b.choose(b.code, 0);
    b.on.click();
    b.type(b.count, " 32 ");
    b.type(b.overlap, "75");
    // setValue emits `valueChanged` as a drag would, so no extra signal is needed; -4 steps of 0.5
    // give -2.0.
    b.level.setValue(-4);
    EXPECT_EQ(b.tool.settings.mode, 1);
    EXPECT_EQ(b.tool.settings.code, 10);
    EXPECT_TRUE(b.tool.settings.on);
    EXPECT_EQ(b.tool.settings.count, 32);
    EXPECT_EQ(b.tool.settings.overlap, 75.0);
    EXPECT_EQ(b.tool.settings.level, -2.0);
    EXPECT_EQ(b.tool.actions, (std::vector<std::string> {"mode", "code", "on", "count", "overlap", "level"}));
    EXPECT_EQ(b.count.text(), "32") << "the field shows the value as the value reads";

    // The same value again changes nothing and runs nothing.
    b.tool.actions.clear();
    b.choose(b.mode, 1);
    b.type(b.count, "32");
    EXPECT_TRUE(b.tool.actions.empty());
}

TEST(ZEVOFieldControls, RefusedInputShowsTheValueAgain)
{
    struct Case {
        const char* what;
        QString text;
        bool overlap;
    };
    // "2.5" lies between 1 and 100, so it is refused for being a fraction, not for its range.
    const Case cases[] = {
        {"count below its range", "0", false},
        {"count above its range", "101", false},
        {"count not a number", "many", false},
        {"count a fraction", "2.5", false},
        {"overlap above its range", "99.5", true},
        {"overlap not finite", "inf", true},
        {"overlap empty", "", true},
    };
    for (const Case& c : cases) {
        // A fresh set for each case keeps one refusal from affecting the next.
        Bound b;
        b.tool.settings = changed();
        b.fields.pushAll();
        QLineEdit& edit = c.overlap ? b.overlap : b.count;
        b.type(edit, c.text);
        EXPECT_EQ(b.tool.settings, changed()) << c.what;
        EXPECT_EQ(edit.text(), c.overlap ? "62.5" : "16") << c.what;
        EXPECT_TRUE(b.tool.actions.empty()) << c.what;
    }

    Bound b;
    // -41 steps give -20.5, just below the limit, while -40 would give exactly -20. The slider
    // must then return to 0 without that move counting as a change.
    b.level.setValue(-41);
    EXPECT_EQ(b.tool.settings.level, 0.0) << "-20 is the lowest level";
    EXPECT_EQ(b.level.value(), 0);
    EXPECT_TRUE(b.tool.actions.empty());
}

TEST(ZEVOFieldControls, ScriptsChangeTheControlBeforeTheAction)
{
    Bound b;
    tsl::ScriptProperties properties;
    std::vector<QString> shownWhenActing;
    // The callback pushes first and records the text afterwards, so the record shows what the
    // control reads once updated. It holds references to `b` and `shownWhenActing`, so it may run
    // only while both live.
    tsl::addFieldProperties(properties, Tool::table(), b.tool,
                            [&b, &shownWhenActing, push = b.fields.pusher()](const tsl::Field<Tool>& f) {
                                push(f);
                                shownWhenActing.push_back(b.count.text());
                            });
    tsl::ScriptCommand command {"set"};
    {
        // The sets run while this object lives; the block ends it before the command's error
        // number is read.
        tsl::ScriptCommand::Execution running(command);
        properties.property("count")->set(tsl::ScriptParameter(tsl::Value(8)));
        properties.property("mode")->set(
            tsl::ScriptParameter(tsl::Value(static_cast<long long>(tsl::fourCharCode("MdC ")))));
        properties.property("on")->set(tsl::ScriptParameter(tsl::Value(true)));
    }
    EXPECT_EQ(command.errorNumber(), 0);
    EXPECT_EQ(b.count.text(), "8");
    EXPECT_EQ(b.mode.currentIndex(), 2);
    EXPECT_TRUE(b.on.isChecked());
    // Count is set first, so the first record is the text right after its own push.
    EXPECT_EQ(shownWhenActing.front(), "8");
    EXPECT_EQ(b.tool.actions, (std::vector<std::string> {"count", "mode", "on"}));

    tsl::ScriptCommand refused {"set"};
    {
        tsl::ScriptCommand::Execution running(refused);
        // 500 is above the limit of 100. The refusal is reported through the command's error
        // number, and the control keeps the 8 set before.
        properties.property("count")->set(tsl::ScriptParameter(tsl::Value(500)));
    }
    EXPECT_EQ(refused.errorNumber(), -1708);
    EXPECT_EQ(b.count.text(), "8");
}

TEST(ZEVOFieldControls, DroppedBindingsLeaveControlsAlone)
{
    Bound b;
    // The controls still change on their own after this, but their signals no longer reach the
    // settings, which stay at their defaults.
    b.fields.clear();
    b.choose(b.mode, 2);
    b.on.click();
    EXPECT_EQ(b.tool.settings, Settings {});
    EXPECT_FALSE(b.fields.isBound("ModeKey"));
}
