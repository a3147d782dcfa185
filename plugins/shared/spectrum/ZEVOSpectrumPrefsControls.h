#pragma once
// The controls the spectrum tools' preferences pages share: pop-ups built
// from the same title lists as the windows', the span titles, and number
// fields whose text must pass a check before it is stored. Main thread only.

#include "FieldDefaults.h"
#include "ZVOPrefPaneDefaults.h"

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace ZEVOSpectrumPrefsControls {

QComboBox* popup(const std::vector<std::string>& titles, int selected);
// Selects the item titled `selected` (none when no item has it).
QComboBox* popup(const std::vector<std::string>& titles, const std::string& selected);
const std::vector<std::string>& spanTitles();

bool isAnyNumber(double value);
bool isPositiveNumber(double value);
bool isValidAverages(double value);

// A number field stored as `type` once its number passes `accepts`; text
// that is no number, or fails, is refused and the stored value shown again.
void bindCheckedNumber(ZVOPrefPaneDefaults& defaults, QLineEdit* field, const std::string& key,
                       ZVOPrefPaneDefaults::Number type, std::function<bool(double)> accepts);
// A number field for a settings field's user default: the field's key, and
// a number a new window would not take for the field is refused.
template <class Owner>
void bindFieldNumber(ZVOPrefPaneDefaults& defaults, QLineEdit* edit, const tsl::Field<Owner>& field,
                     ZVOPrefPaneDefaults::Number type)
{
    bindCheckedNumber(defaults, edit, field.defaultsKey, type, [&field](double number) {
        return tsl::defaultFromStored(field, tsl::Value(number)).has_value();
    });
}
// The logarithmic scale's top: read with SI prefixes ("2m", "2 m") and
// shown back in the number formatter's form at one decimal ("2.0m"); a top
// that is not above 0 is refused.
void bindLogTop(ZVOPrefPaneDefaults& defaults, QLineEdit* field, const std::string& key);

} // namespace ZEVOSpectrumPrefsControls
