/*
 * Builds the preferences page and ties its controls to stored user defaults. The constructor
 * creates the controls with their starting states, lays them out and hands the page to the base
 * class. setUserDefaults then binds each control to a key and finishes by registering and showing
 * the values. Four controls take their key from the class constants, while the rest look it up in
 * the analyzer window's settings table through keyOf, so page and window share one key.
 */
#include "ZEVOOctaveRTAPrefsPane.h"

#include "FieldDefaults.h"
#include "ZEVOLevelControlWidgets.h"
#include "ZEVOLevelWindowFields.h"
#include "ZEVOOctaveViewWinController.h"
#include "ZEVOOctaveViewWinControllerKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QWidget>

namespace {
// The user default the window's settings field of this archive key takes:
// what the page writes is what a new window reads.
const std::string& keyOf(const char* archiveKey)
{
    return tsl::defaultsFieldFor(ZEVOOctaveViewWinController::settingsTable(), archiveKey).defaultsKey;
}
} // namespace

// The starting states are set before any binding is made: 1/3 octave, a top of 100 dB, and the
// grid on. The other check boxes stay unchecked, as Qt creates them.
ZEVOOctaveRTAPrefsPane::ZEVOOctaveRTAPrefsPane()
    : filterBandwidthPopUp_(new QComboBox),
      frequencyWeightingPopUp_(ZEVOLevelControlWidgets::frequencyWeightingPopup()),
      levelTypePopUp_(ZEVOLevelControlWidgets::levelTypePopup()),
      lpLevelPopUp_(ZEVOLevelControlWidgets::lpLevelPopup()),
      timeWeightingPopUp_(ZEVOLevelControlWidgets::timeWeightingPopup()),
      verticalScalePopUp_(ZEVOLevelControlWidgets::verticalScalePopup(ZEVOLevelControlWidgets::kFactoryScaleSelection)),
      maxValueTextField_(new QLineEdit(QStringLiteral("100"))),
      autoscaleButton_(new QCheckBox(QObject::tr("Autoscale"))),
      drawGridButton_(new QCheckBox(QObject::tr("Draw grid"))),
      showExtLFButton_(new QCheckBox(QObject::tr("Extended low bands"))),
      drawMaxValuesButton_(new QCheckBox(QObject::tr("Max hold"))),
      drawPeakValuesButton_(new QCheckBox(QObject::tr("Peak hold"))),
      cursor1Button_(new QCheckBox(QObject::tr("Cursor 1"))),
      cursor1BarButton_(new QCheckBox(QObject::tr("Level bar"))),
      cursor1PeakTrackButton_(new QCheckBox(QObject::tr("Peak track"))),
      cursor2Button_(new QCheckBox(QObject::tr("Cursor 2"))),
      cursor2BarButton_(new QCheckBox(QObject::tr("Level bar"))),
      cursor2PeakTrackButton_(new QCheckBox(QObject::tr("Peak track")))
{
    // The items must be added before index 1 can be selected. Unlike the labels, these titles are
    // not translated; the popup is bound by title, so they read the same in every language.
    filterBandwidthPopUp_->addItems({QStringLiteral("Octave"), QStringLiteral("1/3 Octave")});
    filterBandwidthPopUp_->setCurrentIndex(1);
    drawGridButton_->setChecked(true);

    // The page starts without a parent. Adding the controls to its layouts makes them its
    // children, so they are destroyed with it.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("OctaveRTAPrefsPane"));
    auto* columns = new QHBoxLayout(page);
    auto* form = new QFormLayout;
    form->addRow(QObject::tr("Bandwidth"), filterBandwidthPopUp_);
    form->addRow(QObject::tr("Frequency weighting"), frequencyWeightingPopUp_);
    form->addRow(QObject::tr("Time weighting"), timeWeightingPopUp_);
    form->addRow(QObject::tr("Level type"), levelTypePopUp_);
    form->addRow(QObject::tr("Lp level"), lpLevelPopUp_);
    form->addRow(QObject::tr("Scale (dB/div)"), verticalScalePopUp_);
    form->addRow(QObject::tr("Top (dB)"), maxValueTextField_);
    columns->addLayout(form, 3);
    // The display's boxes, then each cursor's in a column of its own.
    auto* boxes = new QGridLayout;
    // Counts the rows used so far. The five display boxes take rows 0 to 4, each spanning both
    // columns, which leaves row at 5 for the cursor boxes.
    int row = 0;
    for (QCheckBox* box :
         {autoscaleButton_, drawGridButton_, showExtLFButton_, drawMaxValuesButton_, drawPeakValuesButton_})
        boxes->addWidget(box, row++, 0, 1, 2);
    // The first index is the cursor and the grid column, the second the box and its offset from
    // row 5. Cursor 2's peak track box therefore lands in row 7, column 1.
    QCheckBox* const cursors[2][3] = {{cursor1Button_, cursor1BarButton_, cursor1PeakTrackButton_},
                                      {cursor2Button_, cursor2BarButton_, cursor2PeakTrackButton_}};
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
            boxes->addWidget(cursors[c][k], row + k, c);
    // Row 8 is empty and takes the spare height, which keeps the boxes together at the top.
    boxes->setRowStretch(row + 3, 1);
    columns->addLayout(boxes, 2);
    setPreferencesView(page);
}

// Popups are bound by title, the text field as a number and the check boxes by state. A new
// control needs its binding added before the final call.
void ZEVOOctaveRTAPrefsPane::setUserDefaults()
{
    defaults_.bindTitle(filterBandwidthPopUp_, kFilterBandwidthKey);
    defaults_.bindTitle(frequencyWeightingPopUp_, kFrequencyWeightingKey);
    defaults_.bindTitle(levelTypePopUp_, keyOf(levelkeys::kSoundLevelType));
    defaults_.bindTitle(lpLevelPopUp_, kLpLevelKey);
    defaults_.bindTitle(timeWeightingPopUp_, kTimeWeightingKey);
    defaults_.bindTitle(verticalScalePopUp_, keyOf(levelkeys::kVerticalScaleSelection));
    // The top of the scale is typed as text but bound as a double, under the key of the window's
    // vertical offset field.
    defaults_.bindNumber(maxValueTextField_, keyOf(levelkeys::kVerticalOffset), ZVOPrefPaneDefaults::Number::Double);
    defaults_.bindState(autoscaleButton_, keyOf(levelkeys::kAutoscale));
    defaults_.bindState(drawGridButton_, keyOf(levelkeys::kShowGrid));
    defaults_.bindState(showExtLFButton_, keyOf(octavekeys::kShowExtendedLF));
    defaults_.bindState(drawMaxValuesButton_, keyOf(octavekeys::kDrawMaxValues));
    defaults_.bindState(drawPeakValuesButton_, keyOf(octavekeys::kDrawPeakValues));
    // The cursor keys are arrays counted from 0, so entry 0 belongs to cursor 1 and entry 1 to
    // cursor 2.
    defaults_.bindState(cursor1Button_, keyOf(octavekeys::kCursorEnable[0]));
    defaults_.bindState(cursor1BarButton_, keyOf(octavekeys::kShowCursorHorzBar[0]));
    defaults_.bindState(cursor1PeakTrackButton_, keyOf(octavekeys::kCursorPeakTrackSelection[0]));
    defaults_.bindState(cursor2Button_, keyOf(octavekeys::kCursorEnable[1]));
    defaults_.bindState(cursor2BarButton_, keyOf(octavekeys::kShowCursorHorzBar[1]));
    defaults_.bindState(cursor2PeakTrackButton_, keyOf(octavekeys::kCursorPeakTrackSelection[1]));
    // Comes last, when all eighteen controls are bound, so that registering and showing cover the
    // whole page.
    defaults_.registerAndShow();
}
