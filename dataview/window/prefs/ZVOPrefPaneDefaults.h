#pragma once
// Ties the controls of a preferences page to the kind's user defaults, the
// way every page does it: the values the controls are built with become the
// keys' registered defaults, the controls then show the stored values (a
// value the user stored wins), and each change by the user writes its key
// at once. A page keeps one as a member and calls registerAndShow() from
// its setUserDefaults(). Standard user defaults; main thread only.

#include "Value.h"

#include <QMetaObject>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;

class ZVOPrefPaneDefaults {
public:
    // How a number field's value is stored.
    enum class Number { Integer, Float, Double };

    ZVOPrefPaneDefaults() = default;
    ~ZVOPrefPaneDefaults();
    ZVOPrefPaneDefaults(const ZVOPrefPaneDefaults&) = delete;
    ZVOPrefPaneDefaults& operator=(const ZVOPrefPaneDefaults&) = delete;

    // Any control: `read` gives the control's value as it is stored, `show`
    // puts a stored value into the control. The page calls store(key) when
    // the user changes it.
    void bind(const std::string& key, std::function<tsl::Value()> read, std::function<void(const tsl::Value&)> show);
    // A popup stored by its selected index (integer).
    void bindIndex(QComboBox* popup, const std::string& key);
    // A popup stored by the title of its selected item (string); a stored
    // title the popup lacks leaves the selection alone.
    void bindTitle(QComboBox* popup, const std::string& key);
    // A check box stored by its state (integer: 1 on, 0 off).
    void bindState(QAbstractButton* button, const std::string& key);
    // A number field. Text that is not a finite number is refused: the
    // field shows the stored value again.
    void bindNumber(QLineEdit* field, const std::string& key, Number type);

    // Registers every bound key with its control's present value, then shows
    // every key's value as the defaults now read it.
    void registerAndShow();
    // Writes the key from its control, then shows the stored value back.
    void store(const std::string& key);

    // The text a number field shows for a value: the shortest that reads
    // back as the same number, in the C locale.
    static std::string formatNumber(const tsl::Value& value, Number type);

private:
    struct Binding {
        std::string key;
        std::function<tsl::Value()> read;
        std::function<void(const tsl::Value&)> show;
    };
    const Binding* find(const std::string& key) const;

    std::vector<Binding> bindings_;
    std::vector<QMetaObject::Connection> connections_;
};
