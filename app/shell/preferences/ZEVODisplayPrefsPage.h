#pragma once
// The Display page of the preferences window: the plot elements' table
// (thickness and colour), the plot and text colours, trace decimation, the
// axis font and the bar-meter colour scheme, with Cancel, Apply and OK.
// The page edits a copy of the values in user defaults; the window decides
// what Apply, OK and Cancel do with it.

#include "ZEVODisplayPrefs.h"
#include "ZEVOPrefsChoosers.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class ZEVOColorCell;
class ZEVOColorWell;
class ZEVODisplayElementModel;
class ZEVOSegmentedControl;

class ZEVODisplayPrefsPage : public QWidget {
    Q_OBJECT
public:
    // The bar-meter colour schemes, by segment.
    static constexpr const char* kBarColorTypes[] = {"Default", ZEVODisplayPrefs::kCustomBarColorType};

    explicit ZEVODisplayPrefsPage(QWidget* parent = nullptr);
    ~ZEVODisplayPrefsPage() override;

    void setChoosers(ZEVOPrefsChoosers choosers);

    // Loads every edited value from user defaults into the controls.
    void resetElementPrefs();
    const ZEVODisplayPrefs& edited() const { return edited_; }

    // Chooses the colour of a table row (what a double click, Return or
    // Space on its colour cell does).
    void colorClick(int row);

    // The controls, for the window and its tests.
    QTableView* elementTable() const { return table_; }
    ZEVODisplayElementModel* elementModel() const { return model_; }
    QComboBox* decimationPopup() const { return decimationPopup_; }
    QLineEdit* thresholdField() const { return thresholdField_; }
    QPushButton* fontButton() const { return fontButton_; }
    // The well of colour index 19 to 23.
    ZEVOColorWell* colorWell(std::size_t colorIndex) const;
    QAbstractButton* barColorSegment(int segment) const;
    QPushButton* applyButton() const { return apply_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void applyRequested();
    void okRequested();
    void cancelRequested();

private:
    void showValues();
    void chooseWellColor(std::size_t colorIndex);
    void changeTextFont();
    void segmentedControlAction(int segment);
    void decimationThresholdTextFieldAction();
    void showThreshold();
    void showFont();

    ZEVODisplayPrefs edited_;
    ZEVOPrefsChoosers choosers_;
    ZEVODisplayElementModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QComboBox* decimationPopup_ = nullptr;
    QLineEdit* thresholdField_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    // Background, text, text background, selection, custom bar (19 to 23).
    std::array<ZEVOColorWell*, 5> wells_ {};
    ZEVOSegmentedControl* barColors_ = nullptr;
    ZEVOColorCell* colorCell_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
