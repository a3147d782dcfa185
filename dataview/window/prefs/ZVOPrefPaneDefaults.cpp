/*
 * Each bound control is kept as a key with a function that reads it and one that shows a value in
 * it, and registering, saving and redisplaying all go through that pair. The ready-made bind
 * functions also connect the control's user signal to store(). registerAndShow() covers only the
 * keys bound before it runs, so binding comes first. Controls are held as plain pointers and must
 * outlive every read and show.
 */
#include "ZVOPrefPaneDefaults.h"

#include "UserDefaults.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Takes the whole trimmed text as one number in the C locale, whatever the user's own: "1.5"
// passes, while "1,5" stops at the comma and is refused.
std::optional<double> parseNumber(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars is content with a valid prefix, so the end check turns away "3 dB"; it also
    // accepts "inf" and "nan", which isfinite() stops.
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

ZVOPrefPaneDefaults::~ZVOPrefPaneDefaults()
{
    // The page may outlive this object by a moment while its pane goes.
    for (const QMetaObject::Connection& c : connections_)
        QObject::disconnect(c);
}

void ZVOPrefPaneDefaults::bind(const std::string& key, std::function<tsl::Value()> read,
                               std::function<void(const tsl::Value&)> show)
{
    bindings_.push_back({key, std::move(read), std::move(show)});
}

void ZVOPrefPaneDefaults::bindIndex(QComboBox* popup, const std::string& key)
{
    bind(
        key, [popup] { return tsl::Value(popup->currentIndex()); },
        [popup](const tsl::Value& v) {
            // A stored index outside the list, such as 5 for a popup of three items, leaves the
            // selection alone.
            const std::int64_t index = v.toInt(-1);
            if (index >= 0 && index < popup->count())
                popup->setCurrentIndex(static_cast<int>(index));
        });
    // Qt emits activated for the user's choice but not for setCurrentIndex(), so showing a value
    // never leads back into store().
    connections_.push_back(QObject::connect(popup, &QComboBox::activated, [this, key] { store(key); }));
}

void ZVOPrefPaneDefaults::bindTitle(QComboBox* popup, const std::string& key)
{
    bind(
        key, [popup] { return tsl::Value(popup->currentText().toStdString()); },
        [popup](const tsl::Value& v) {
            const int index = popup->findText(QString::fromStdString(v.toString()));
            if (index >= 0)
                popup->setCurrentIndex(index);
        });
    connections_.push_back(QObject::connect(popup, &QComboBox::activated, [this, key] { store(key); }));
}

void ZVOPrefPaneDefaults::bindState(QAbstractButton* button, const std::string& key)
{
    bind(
        key, [button] { return tsl::Value(button->isChecked() ? 1 : 0); },
        [button](const tsl::Value& v) { button->setChecked(v.toInt() != 0); });
    connections_.push_back(QObject::connect(button, &QAbstractButton::clicked, [this, key] { store(key); }));
}

void ZVOPrefPaneDefaults::bindNumber(QLineEdit* field, const std::string& key, Number type)
{
    bind(
        key,
        [field, type]() -> tsl::Value {
            const std::optional<double> number = parseNumber(field->text());
            // The empty value marks a field without a number: registerAndShow() then registers
            // nothing for the key and store() writes nothing.
            if (!number)
                return {};
            switch (type) {
            // Rounds to the nearest integer, halves away from zero: 2.5 is stored as 3 and -2.5 as
            // -3.
            case Number::Integer: return tsl::Value(static_cast<long long>(std::llround(*number)));
            case Number::Float: return tsl::Value(static_cast<float>(*number));
            case Number::Double: break;
            }
            return tsl::Value(*number);
        },
        [field, type](const tsl::Value& v) {
            if (v.isNumber())
                field->setText(QString::fromStdString(formatNumber(v, type)));
        });
    connections_.push_back(QObject::connect(field, &QLineEdit::editingFinished, [this, key] { store(key); }));
}

void ZVOPrefPaneDefaults::registerAndShow()
{
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    tsl::Dictionary registered;
    // Every control is read before one is shown, because showing overwrites the built-in values
    // that are to become the defaults.
    for (const Binding& b : bindings_)
        if (tsl::Value value = b.read(); !value.isNone())
            registered[b.key] = std::move(value);
    defaults.registerDefaults(registered);
    for (const Binding& b : bindings_)
        b.show(defaults.objectForKey(b.key));
}

void ZVOPrefPaneDefaults::store(const std::string& key)
{
    const Binding* b = find(key);
    if (!b)
        return;
    tsl::UserDefaults& defaults = tsl::UserDefaults::standard();
    // A control that holds no valid value (text that is no number) leaves
    // the stored value as it was.
    if (const tsl::Value value = b->read(); !value.isNone())
        defaults.setObject(value, key);
    // Runs after a refused entry too, which puts the old number back; an accepted 2.50 in a Double
    // field comes back as 2.5.
    b->show(defaults.objectForKey(key));
}

// The pointer goes into bindings_, so a later bind() may invalidate it. Of two bindings with one
// key, the first answers.
const ZVOPrefPaneDefaults::Binding* ZVOPrefPaneDefaults::find(const std::string& key) const
{
    for (const Binding& b : bindings_)
        if (b.key == key)
            return &b;
    return nullptr;
}

std::string ZVOPrefPaneDefaults::formatNumber(const tsl::Value& value, Number type)
{
    char text[64];
    std::to_chars_result r {};
    switch (type) {
    case Number::Integer: r = std::to_chars(text, text + sizeof text, value.toInt()); break;
    // Narrowing to float first keeps the text short: 0.1f shows as 0.1, not as the longer digits
    // of its double value.
    case Number::Float: r = std::to_chars(text, text + sizeof text, static_cast<float>(value.toDouble())); break;
    case Number::Double: r = std::to_chars(text, text + sizeof text, value.toDouble()); break;
    }
    // to_chars writes no terminating zero, so r.ptr marks where the text ends.
    return std::string(text, r.ptr);
}
