/*
 * Builds pop-ups and ties number fields to stored preferences. Each bound field hands the defaults
 * two functions under its key: one parses and checks the text and answers an empty value to refuse
 * it, the other writes a stored number back as text. Finishing an edit asks the defaults to store
 * that key, so the binding must be in place before the signal is connected.
 */
#include "ZEVOSpectrumPrefsControls.h"

#include "ZEVOFFTOptionRules.h"
#include "ZEVOFormattedNumber.h"
#include "ZEVONumberUnitFormatter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QObject>

#include <cmath>
#include <cstdint>
#include <optional>

namespace ZEVOSpectrumPrefsControls {

using Number = ZVOPrefPaneDefaults::Number;

QComboBox* popup(const std::vector<std::string>& titles, int selected)
{
    auto* box = new QComboBox;
    for (const std::string& title : titles)
        box->addItem(QString::fromStdString(title));
    box->setCurrentIndex(selected);
    return box;
}

QComboBox* popup(const std::vector<std::string>& titles, const std::string& selected)
{
    QComboBox* box = popup(titles, 0);
    // findText answers -1 for a title not in the list, and index -1 leaves the box with nothing
    // selected.
    box->setCurrentIndex(box->findText(QString::fromStdString(selected)));
    return box;
}

const std::vector<std::string>& spanTitles()
{
    static const std::vector<std::string> titles {"Full span", "Half span", "Quarter span", "Eighth span"};
    return titles;
}

bool isAnyNumber(double) { return true; }
bool isPositiveNumber(double value) { return value > 0.0; }

bool isValidAverages(double value)
{
    // The order matters: a fraction such as 2.5 differs from its floor and NaN equals nothing, so
    // both stop here, and the upper bound is tested before the cast to an integer.
    return value == std::floor(value) && value <= INT32_MAX
        && ZEVOFFTOptionRules::isValidNumberOfAverages(static_cast<std::int64_t>(value));
}

void bindCheckedNumber(ZVOPrefPaneDefaults& defaults, QLineEdit* field, const std::string& key, Number type,
                       std::function<bool(double)> accepts)
{
    defaults.bind(
        key,
        [field, type, accepts = std::move(accepts)]() -> tsl::Value {
            const std::optional<double> number = readFormattedNumber(field->text().toStdString());
            if (!number || !accepts(*number))
                return {};
            switch (type) {
            // Rounds to the nearest integer, halves away from zero, so 2.5 would be stored as 3 if
            // the check let fractions through.
            case Number::Integer: return tsl::Value(static_cast<long long>(std::llround(*number)));
            case Number::Float: return tsl::Value(static_cast<float>(*number));
            case Number::Double: break;
            }
            return tsl::Value(*number);
        },
        [field, type](const tsl::Value& v) {
            if (v.isNumber())
                field->setText(QString::fromStdString(ZVOPrefPaneDefaults::formatNumber(v, type)));
        });
    // The field is also the connection's context, so the connection ends with it. The defaults are
    // held by reference and must outlive the field.
    QObject::connect(field, &QLineEdit::editingFinished, field, [&defaults, key] { defaults.store(key); });
}

void bindLogTop(ZVOPrefPaneDefaults& defaults, QLineEdit* field, const std::string& key)
{
    // Each display makes a fresh formatter through this function, so no formatter state is shared
    // between fields or calls.
    const auto formatter = [] {
        ZEVONumberUnitFormatter f;
        f.setPrecision(1);
        return f;
    };
    defaults.bind(
        key,
        [field]() -> tsl::Value {
            const std::optional<double> top = readFormattedNumber(field->text().toStdString());
            return top && *top > 0.0 ? tsl::Value(static_cast<float>(*top)) : tsl::Value();
        },
        [field, formatter](const tsl::Value& v) {
            if (v.isNumber())
                field->setText(
                    QString::fromStdString(formatter().formattedStringForValue(static_cast<float>(v.toDouble()))));
        });
    QObject::connect(field, &QLineEdit::editingFinished, field, [&defaults, key] { defaults.store(key); });
}

} // namespace ZEVOSpectrumPrefsControls
