#pragma once
// Controls bound to the fields of a settings table: the value the owner
// holds is the setting, a control only shows it. A user's change goes
// through the field (its type and range refuse what the value may not
// hold, and the control shows the value again), is written into the value
// and runs the field's change action; nothing changes when the value does
// not. push() shows the value in a control without its signals, as after
// a decode or a script's change.
//
// How a window uses it:
//
//     // the window's table, declared once over the value it holds
//     t.member("ZEVOAveragingSelectionKey", FieldType::Int32, &Window::settings_, &Settings::averaging)
//         .within(0, 3)
//         .userDefault("MyToolDefaultAveragingKey")
//         .scripted(FieldScriptKind::Code, "averagingType")
//         .codes(...)
//         .onChange([](Window& w) { w.averagingChanged(); });
//
//     // from construction the value holds the settings; a decoded project
//     // writes into it, a new window takes the user's defaults:
//     tsl::applyUserDefaults(settingsTable(), *this);
//
//     // once the controls exist
//     fields_.popupIndex("ZEVOAveragingSelectionKey", averagingPopup_);
//     ...
//     fields_.pushAll();   // every bound control shows the value, in table order
//
//     // script properties from the same table; a script's change shows in
//     // the control before the change action runs
//     tsl::addFieldProperties(properties, settingsTable(), *this, fields_.pusher());
//
// The owner and the bound controls must outlive the bindings, or the
// bindings be dropped first; main thread only.

#include "FieldTable.h"
#include "Value.h"
#include "ZVOPrefPaneDefaults.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How a number field shows a value and reads the user's text; empty
// members: the field's type decides (integers as integers, reals in the
// shortest text that reads back as the same number, the C locale).
struct ZEVONumberText {
    std::function<QString(const tsl::Value&)> format;
    std::function<std::optional<tsl::Value>(const QString&)> parse;
};

template <class Owner> class ZEVOFieldControls {
public:
    using Field = tsl::Field<Owner>;

    ZEVOFieldControls(const tsl::FieldTable<Owner>& table, Owner& owner) : table_(table), owner_(owner) {}
    ~ZEVOFieldControls() { clear(); }
    ZEVOFieldControls(const ZEVOFieldControls&) = delete;
    ZEVOFieldControls& operator=(const ZEVOFieldControls&) = delete;

    // A popup whose selected index is the value.
    void popupIndex(const std::string& key, QComboBox* popup)
    {
        const Field& f = field(key);
        add(f, popup, [popup](const tsl::Value& v) {
            const std::int64_t index = v.toInt(-1);
            popup->setCurrentIndex(index >= 0 && index < popup->count() ? static_cast<int>(index) : -1);
        });
        connections_.push_back(QObject::connect(popup, &QComboBox::activated, popup, [this, &f](int index) {
            userChanged(f, tsl::Value(static_cast<long long>(index)));
        }));
    }

    // A popup whose items carry their codes as data: the selected item's
    // code is the value.
    void popupCode(const std::string& key, QComboBox* popup)
    {
        const Field& f = field(key);
        add(f, popup, [popup](const tsl::Value& v) {
            popup->setCurrentIndex(popup->findData(QVariant::fromValue<qlonglong>(v.toInt(-1))));
        });
        connections_.push_back(QObject::connect(popup, &QComboBox::activated, popup, [this, &f, popup](int index) {
            bool ok = false;
            const qlonglong code = popup->itemData(index).toLongLong(&ok);
            if (ok)
                userChanged(f, tsl::Value(static_cast<long long>(code)));
            else
                push(f.key);
        }));
    }

    // A check box: on or off, stored as a bool or as 1 and 0.
    void checkBox(const std::string& key, QAbstractButton* box)
    {
        const Field& f = field(key);
        add(f, box, [box](const tsl::Value& v) { box->setChecked(v.toDouble() != 0.0); });
        connections_.push_back(QObject::connect(box, &QAbstractButton::clicked, box, [this, &f](bool on) {
            userChanged(f, f.type == tsl::FieldType::Bool ? tsl::Value(on) : tsl::Value(on ? 1LL : 0LL));
        }));
    }

    // A text field holding a number; text that does not read as one, or a
    // number the field refuses, shows the value again.
    void numberField(const std::string& key, QLineEdit* edit, ZEVONumberText text = {})
    {
        const Field& f = field(key);
        if (!text.format)
            text.format = [&f](const tsl::Value& v) { return defaultFormat(f, v); };
        if (!text.parse)
            text.parse = [&f](const QString& s) { return defaultParse(f, s); };
        add(f, edit, [edit, format = text.format](const tsl::Value& v) { edit->setText(format(v)); });
        connections_.push_back(
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, &f, edit, parse = text.parse] {
                if (const std::optional<tsl::Value> value = parse(edit->text()))
                    userChanged(f, *value);
                else
                    push(f.key);
            }));
    }

    // A slider whose position times `step` is the value.
    void slider(const std::string& key, QAbstractSlider* control, double step = 1.0)
    {
        const Field& f = field(key);
        add(f, control, [control, step](const tsl::Value& v) {
            control->setValue(static_cast<int>(std::lround(v.toDouble() / step)));
        });
        connections_.push_back(
            QObject::connect(control, &QAbstractSlider::valueChanged, control, [this, &f, step](int position) {
                if (f.type == tsl::FieldType::Double)
                    userChanged(f, tsl::Value(position * step));
                else
                    userChanged(f, tsl::Value(std::llround(position * step)));
            }));
    }

    // Every bound control shows the value, in the order of the table.
    void pushAll()
    {
        for (const Field& f : table_.fields())
            for (const Binding& b : bindings_)
                if (b.field == &f)
                    show(b);
    }

    // The controls bound to this key show the value.
    void push(const std::string& key)
    {
        for (const Binding& b : bindings_)
            if (b.field->key == key)
                show(b);
    }

    // What a script's change calls to show the new value.
    std::function<void(const Field&)> pusher()
    {
        return [this](const Field& f) { push(f.key); };
    }

    bool isBound(const std::string& key) const
    {
        for (const Binding& b : bindings_)
            if (b.field->key == key)
                return true;
        return false;
    }

    // Drops every binding; the controls keep what they show.
    void clear()
    {
        for (const QMetaObject::Connection& c : connections_)
            QObject::disconnect(c);
        connections_.clear();
        bindings_.clear();
    }

    static QString defaultFormat(const Field& f, const tsl::Value& v)
    {
        if (f.type == tsl::FieldType::Double)
            return QString::fromStdString(ZVOPrefPaneDefaults::formatNumber(v, ZVOPrefPaneDefaults::Number::Double));
        if (const std::string* text = v.string())
            return QString::fromStdString(*text);
        return QString::number(static_cast<qlonglong>(v.toInt()));
    }

    static std::optional<tsl::Value> defaultParse(const Field& f, const QString& text)
    {
        bool ok = false;
        const QString trimmed = text.trimmed();
        if (f.type == tsl::FieldType::Double) {
            const double x = trimmed.toDouble(&ok);
            return ok && std::isfinite(x) ? std::optional<tsl::Value>(tsl::Value(x)) : std::nullopt;
        }
        const qlonglong n = trimmed.toLongLong(&ok);
        if (ok)
            return tsl::Value(static_cast<long long>(n));
        if (f.type == tsl::FieldType::String || f.type == tsl::FieldType::Number)
            return tsl::Value(trimmed.toStdString());
        return std::nullopt;
    }

private:
    struct Binding {
        const Field* field;
        std::function<void(const tsl::Value&)> show;
        QObject* control;
    };

    const Field& field(const std::string& key) const
    {
        const Field* f = table_.field(key);
        // A key missing from the table is a fault of the window's code.
        if (!f)
            std::abort();
        return *f;
    }

    void add(const Field& f, QObject* control, std::function<void(const tsl::Value&)> showValue)
    {
        bindings_.push_back({&f, std::move(showValue), control});
    }

    // Without the control's signals: showing the value is no user change.
    void show(const Binding& b) const
    {
        const QSignalBlocker blocked(b.control);
        b.show(b.field->get(owner_));
    }

    void userChanged(const Field& f, const tsl::Value& proposed)
    {
        const std::optional<tsl::Value> value = f.admit(proposed);
        const bool changes = value && !(f.get(owner_) == *value);
        if (changes)
            f.set(owner_, *value);
        push(f.key);
        if (changes && f.changed)
            f.changed(owner_);
    }

    const tsl::FieldTable<Owner>& table_;
    Owner& owner_;
    std::vector<Binding> bindings_;
    std::vector<QMetaObject::Connection> connections_;
};
