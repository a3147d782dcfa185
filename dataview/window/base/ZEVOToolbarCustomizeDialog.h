#pragma once
// The dialog in which the user chooses a tool window's toolbar items and
// their order: the items the toolbar allows on the left, the toolbar's on
// the right. Spaces and separators may appear any number of times, other
// items once. The window applies and keeps the result. A toolbar that
// offers sizes also gets a size check box whose changes apply at once,
// while the dialog is still open.

#include <QDialog>
#include <QIcon>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

class ZEVOToolbarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        std::string identifier;
        QString paletteLabel;
        QIcon icon;
    };

    // `allowed` in the order offered; `current` and `defaults` are lists of
    // identifiers of `allowed` (others are left out).
    ZEVOToolbarCustomizeDialog(std::vector<Entry> allowed, const std::vector<std::string>& current,
                               std::vector<std::string> defaults, QWidget* parent = nullptr);

    // The toolbar's items as the dialog shows them now.
    std::vector<std::string> identifiers() const;

    // The buttons' operations. Adding puts the item after the chosen
    // toolbar row (at the end without one); an item that may appear once
    // and is there already is only chosen.
    void addIdentifier(const std::string& identifier);
    void removeSelected();
    void moveSelected(int by);
    void useDefaultSet();

    QListWidget* availableList() const { return available_; }
    QListWidget* toolbarList() const { return toolbar_; }

    static bool mayRepeat(const std::string& identifier);

    // Shows the size check box, ticked for mode 2 (small). Each change
    // sends sizeModeChanged: 2 small, 1 regular.
    void offerSizeMode(int mode);
    QCheckBox* smallSizeBox() const { return smallSize_; }

signals:
    void sizeModeChanged(int mode);

private:
    const Entry* entry(const std::string& identifier) const;
    void setToolbarIdentifiers(const std::vector<std::string>& identifiers);
    void insertRow(int row, const std::string& identifier);
    void updateButtons();

    std::vector<Entry> allowed_;
    std::vector<std::string> defaults_;
    QListWidget* available_ = nullptr;
    QListWidget* toolbar_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QCheckBox* smallSize_ = nullptr;
};
