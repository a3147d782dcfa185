// The FFT analyzer's script properties are the scripted fields of its
// settings table: each is listed, settable, and answers the setting's
// value.

#include "FFTAnalyzerFixture.h"

#include "FieldTable.h"
#include "ScriptCommand.h"
#include "ScriptFieldProperties.h"
#include "ZEVOFFTWinController.h"

#include <algorithm>

using FFTAnalyzerScriptFields = FFTAnalyzerOnLoop;

// Walks the settings table and looks up each field that has a script kind by its script name, then
// compares the property's answer with the field read straight from the same window.
TEST_F(FFTAnalyzerScriptFields, EveryScriptedSettingIsAReadableProperty)
{
    const tsl::ScriptProperties& properties = window->scriptProperties();
    const std::vector<std::string> names = properties.propertyNames();
    int scripted = 0;
    for (const tsl::Field<ZEVOFFTWinController>& f : ZEVOFFTWinController::settingsTable().fields()) {
        if (f.script.kind == tsl::FieldScriptKind::None)
            continue;
        ++scripted;
        const std::string& name = f.script.name;
        SCOPED_TRACE(name);
        ASSERT_NE(std::find(names.begin(), names.end(), name), names.end()) << "listed";
        const tsl::ScriptPropertyDefinition* p = properties.property(name);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->get);
        EXPECT_TRUE(p->set) << "settable";

        // The getter runs while this command is the executing one, so an error it reports can be
        // read from command afterwards.
        tsl::ScriptCommand command("get");
        tsl::ScriptCommand::Execution running(command);
        const tsl::Value answer = p->get().value();
        EXPECT_EQ(command.errorNumber(), 0) << command.errorString();
        // A Code field is compared with what fieldCode gives, not with the stored value; the other
        // kinds compare with f.get as a boolean or a number.
        switch (f.script.kind) {
        case tsl::FieldScriptKind::Code:
            EXPECT_EQ(static_cast<std::uint32_t>(answer.toInt()), tsl::fieldCode(f, *window).value());
            break;
        case tsl::FieldScriptKind::Boolean: EXPECT_EQ(answer.toBool(), f.get(*window).toBool()); break;
        default: EXPECT_EQ(answer.toDouble(), f.get(*window).toDouble()); break;
        }
    }
    // Without a scripted field the loop would check nothing and still pass.
    EXPECT_GT(scripted, 0);
}
