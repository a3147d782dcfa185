/*
 * Builds the five tabs of generator controls and leaves pointers to the widgets in public members,
 * connecting nothing but the sliders' own value labels. The constructor calls a maker for each
 * tab, which creates the page, fills its members and returns it to the tab widget. Sliders hold
 * whole positions, so a real value is the position divided by the step constant the slider was
 * made with, and code that reads or sets one must use the same constant. Radio ids and popup
 * indexes follow the order of the titles, so reordering titles changes what a number means.
 */
#include "ZEVOSigGenControlsView.h"

#include "UIStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// QSlider counts in integers, so the real range is multiplied by the positions per unit: a pan of
// −1 … 1 with 500 steps becomes −500 … 500.
QSlider* slider(QWidget* parent, double from, double to, double steps)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(static_cast<int>(from * steps), static_cast<int>(to * steps));
    s->setMinimumWidth(120);
    return s;
}

// The value a level or pan slider stands at, beside it: a level in dB
// relative to full scale, a pan from L 100 through C to R 100.
QLabel* valueOf(QSlider* s, double steps, bool pan)
{
    auto* label = new QLabel(s->parentWidget());
    // Captures by value, as the lambda lives on in the connection after valueOf returns.
    const auto show = [label, steps, pan](int position) {
        const double v = position / steps;
        if (pan) {
            // Rounded before the comparison with 0, so a pan just off the middle still reads C:
            // position 2 of 500 is 0.4 %, shown as C, while position 3 is 0.6 %, shown as R 1.
            const int percent = static_cast<int>(std::lround(std::abs(v) * 100.0));
            label->setText(percent == 0
                               ? QStringLiteral("C")
                               : QStringLiteral("%1 %2").arg(v < 0 ? QLatin1Char('L') : QLatin1Char('R')).arg(percent));
        } else {
            // The logarithm of 0 is minus infinity, hence the separate text. Position 500 of 1000
            // shows -6.0 dB, and the lowest position above 0 shows -60.0 dB.
            label->setText(v > 0.0 ? QStringLiteral("%1 dB").arg(20.0 * std::log10(v), 0, 'f', 1)
                                   : QStringLiteral("-\u221E dB"));
        }
    };
    // The label is the context object, so the connection ends when the label is destroyed and show
    // is not left with a dangling pointer.
    QObject::connect(s, &QSlider::valueChanged, label, show);
    const QFontMetrics metrics = label->fontMetrics();
    // Room for the widest text is reserved at once, so the slider beside it does not change width
    // while it is dragged.
    label->setMinimumWidth(metrics.horizontalAdvance(pan ? QStringLiteral("L 100") : QStringLiteral("-100.0 dB")));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // valueChanged reports changes only, so without this call the label would stay empty until the
    // slider first moves.
    show(s->value());
    return label;
}

QDoubleSpinBox* field(QWidget* parent, double from, double to, int decimals, const QString& suffix = {})
{
    auto* f = new QDoubleSpinBox(parent);
    f->setRange(from, to);
    f->setDecimals(decimals);
    f->setSuffix(suffix);
    // Without keyboard tracking valueChanged waits for Return or loss of focus, so half-typed
    // numbers are not reported.
    f->setKeyboardTracking(false);
    f->setButtonSymbols(QAbstractSpinBox::NoButtons);
    f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000 Hz")) + 12);
    return f;
}

// Radio buttons in a row, ids in order.
QButtonGroup* radios(QWidget* parent, QHBoxLayout* row, const QStringList& titles)
{
    // The group is no widget and does not own the buttons; the parent owns both. It is exclusive
    // by default, and the id of a button is its index in titles.
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QRadioButton(titles[i], parent);
        group->addButton(button, i);
        row->addWidget(button);
    }
    // Needs at least one title, as button(0) is null in an empty group.
    group->button(0)->setChecked(true);
    return group;
}

// Puts the label in column 0 and returns an empty row in column 1 for the caller to fill. The grid
// owns the returned layout.
QHBoxLayout* addRow(QGridLayout* grid, int row, const QString& label, QWidget* parent)
{
    grid->addWidget(new QLabel(label, parent), row, 0);
    auto* line = new QHBoxLayout;
    grid->addLayout(line, row, 1);
    return line;
}

} // namespace

ZEVOSigGenControlsView::ZEVOSigGenControlsView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SigGenControlsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("generatorControlTabs"));
    // The pages are created without a parent and addTab takes them over. After the last maker has
    // run, the widget pointers are set, except randomNoise.length, which stays null.
    tabs->addTab(makeToneTab(0), QStringLiteral("Tone A"));
    tabs->addTab(makeToneTab(1), QStringLiteral("Tone B"));
    tabs->addTab(makeSweepTab(), QStringLiteral("Sweep"));
    tabs->addTab(makeNoiseTab(), QStringLiteral("Noise"));
    tabs->addTab(makeGeneratorTab(), QStringLiteral("Generator Unit"));
    layout->addWidget(tabs);
}

QWidget* ZEVOSigGenControlsView::makeToneTab(int tone)
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    ZEVOSigGenToneControls& t = tones[static_cast<std::size_t>(tone)];
    t.onOff = new QCheckBox(QStringLiteral("Output on"), page);
    grid->addWidget(t.onOff, 0, 0, 1, 2);
    t.level = slider(page, 0, 1, kLevelSteps);
    auto* levelRow = addRow(grid, 1, QStringLiteral("Level"), page);
    levelRow->addWidget(t.level);
    levelRow->addWidget(valueOf(t.level, kLevelSteps, false));
    t.pan = slider(page, -1, 1, kPanSteps);
    auto* panRow = addRow(grid, 2, QStringLiteral("Pan"), page);
    panRow->addWidget(new QLabel(QStringLiteral("L"), page));
    panRow->addWidget(t.pan);
    panRow->addWidget(new QLabel(QStringLiteral("R"), page));
    panRow->addWidget(valueOf(t.pan, kPanSteps, true));
    // By the rule in sliderFrequency, at a rate of 48000 one coarse position is 24 Hz and one fine
    // position 0.48 Hz. The whole fine slider covers 240 Hz, or ten coarse positions.
    t.coarse = slider(page, 0, 9.9, kCoarseSteps);
    t.fine = slider(page, 0, 1, kFineSteps);
    auto* frequencyRow = addRow(grid, 3, QStringLiteral("Frequency"), page);
    frequencyRow->addWidget(t.coarse, 2);
    frequencyRow->addWidget(t.fine, 1);
    t.frequency = field(page, 0, 1e6, 3, QStringLiteral(" Hz"));
    frequencyRow->addWidget(t.frequency);
    t.waveform = radios(
        page, addRow(grid, 4, QStringLiteral("Waveform"), page),
        {QStringLiteral("Sine"), QStringLiteral("Rectangle"), QStringLiteral("Triangle"), QStringLiteral("Sawtooth")});
    // Phase is relative to tone A, so tone B alone has this row; for tone A row 5 stays empty.
    if (tone == 1) {
        auto* phaseRow = addRow(grid, 5, QStringLiteral("Phase to A"), page);
        relativePhaseSlider = new QDial(page);
        // Positions −500 … 500 stand for −0.5 … 0.5 of a period, so position 250 is a quarter
        // period, or 90° in the field beside it.
        relativePhaseSlider->setRange(static_cast<int>(-0.5 * kPhaseSteps), static_cast<int>(0.5 * kPhaseSteps));
        // Both ends are the same phase, so the dial may turn on past 180° to −180°.
        relativePhaseSlider->setWrapping(true);
        relativePhaseSlider->setFixedSize(48, 48);
        relativePhaseText = field(page, -180, 180, 1, QStringLiteral("°"));
        phaseRow->addWidget(relativePhaseSlider);
        phaseRow->addWidget(relativePhaseText);
        phaseRow->addStretch(1);
    }
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* ZEVOSigGenControlsView::makeSweepTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    sweepOnOff = new QCheckBox(QStringLiteral("Output on"), page);
    sweepRepeat = new QCheckBox(QStringLiteral("Repeat"), page);
    auto* top = addRow(grid, 0, QString(), page);
    top->addWidget(sweepOnOff);
    top->addWidget(sweepRepeat);
    sweepLevel = slider(page, 0, 1, kLevelSteps);
    sweepPan = slider(page, -1, 1, kPanSteps);
    auto* levelRow = addRow(grid, 1, QStringLiteral("Level"), page);
    levelRow->addWidget(sweepLevel);
    levelRow->addWidget(valueOf(sweepLevel, kLevelSteps, false));
    levelRow->addWidget(new QLabel(QStringLiteral("Pan"), page));
    levelRow->addWidget(sweepPan);
    levelRow->addWidget(valueOf(sweepPan, kPanSteps, true));
    // The fields let negative numbers through; sweepBound is the rule that turns them into 0 and
    // holds the rest to fs/2.
    lowerSweepFrequency = field(page, -1e6, 1e6, 3, QStringLiteral(" Hz"));
    upperSweepFrequency = field(page, -1e6, 1e6, 3, QStringLiteral(" Hz"));
    auto* bounds = addRow(grid, 2, QStringLiteral("From"), page);
    bounds->addWidget(lowerSweepFrequency);
    bounds->addWidget(new QLabel(QStringLiteral("to"), page));
    bounds->addWidget(upperSweepFrequency);
    sweepDurationText = field(page, 0, 1e12, 3);
    sweepDurationType = new QComboBox(page);
    // The index is the unit number that setSweepDurationFormat and sweepSamples take, so seconds
    // must stay first.
    sweepDurationType->addItems({QStringLiteral("seconds"), QStringLiteral("samples")});
    auto* duration = addRow(grid, 3, QStringLiteral("Duration"), page);
    duration->addWidget(sweepDurationText);
    duration->addWidget(sweepDurationType);
    sweepType = radios(page, duration, {QStringLiteral("Linear"), QStringLiteral("Log")});
    sweepSynthesisDomain = radios(page, addRow(grid, 4, QStringLiteral("Synthesis"), page),
                                  {QStringLiteral("Time"), QStringLiteral("Frequency")});
    sweepDirectionLabel = new QLabel(QStringLiteral("Direction"), page);
    grid->addWidget(sweepDirectionLabel, 5, 0);
    // The four buttons get a widget of their own, so one pointer reaches them all. Its layout
    // margins are cleared to keep the row in line with the others.
    sweepDirectionBox = new QWidget(page);
    auto* directionRow = new QHBoxLayout(sweepDirectionBox);
    directionRow->setContentsMargins(0, 0, 0, 0);
    sweepDirection =
        radios(sweepDirectionBox, directionRow,
               {QStringLiteral("Up"), QStringLiteral("Down"), QStringLiteral("Up-Down"), QStringLiteral("Down-Up")});
    grid->addWidget(sweepDirectionBox, 5, 1);
    // Built without addRow, which does not hand back its label: this label has to go into
    // cosineWidgets with the rest of the row.
    auto* cosineLabel = new QLabel(QStringLiteral("Cosine"), page);
    grid->addWidget(cosineLabel, 6, 0);
    auto* cosineRow = new QHBoxLayout;
    grid->addLayout(cosineRow, 6, 1);
    sweepCosineOnOff = new QCheckBox(QStringLiteral("On"), page);
    auto* amplitudeLabel = new QLabel(QStringLiteral("Level"), page);
    sweepCosineAmplitude = slider(page, 0, 1, kLevelSteps);
    auto* panLabel = new QLabel(QStringLiteral("Pan"), page);
    auto* left = new QLabel(QStringLiteral("L"), page);
    sweepCosinePan = slider(page, -1, 1, kPanSteps);
    auto* right = new QLabel(QStringLiteral("R"), page);
    QLabel* amplitudeValue = valueOf(sweepCosineAmplitude, kLevelSteps, false);
    QLabel* panValue = valueOf(sweepCosinePan, kPanSteps, true);
    // The order here is also the order from left to right, as the loop below fills the row from
    // this array. The ten entries match the array's size; a shorter list would leave null pointers
    // at its end.
    cosineWidgets = {
        sweepCosineOnOff, cosineLabel, amplitudeLabel, sweepCosineAmplitude, amplitudeValue, panLabel, left,
        sweepCosinePan,   right,       panValue};
    for (std::size_t i = 0; i < cosineWidgets.size(); ++i)
        if (cosineWidgets[i] != cosineLabel)
            cosineRow->addWidget(cosineWidgets[i]);
    grid->setRowStretch(7, 1);
    // Matches the popup, which starts at seconds. It has to follow the creation of
    // sweepDurationText, which it writes to.
    setSweepDurationFormat(0);
    return page;
}

// QDoubleSpinBox rounds the value it holds to the new number of decimals: 1.25 becomes 1 when the
// unit changes to samples. A converted value must therefore be worked out from the number read
// before this call.
void ZEVOSigGenControlsView::setSweepDurationFormat(int unit) { sweepDurationText->setDecimals(unit == 0 ? 3 : 0); }

QWidget* ZEVOSigGenControlsView::makeNoiseTab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QStringList headers {QStringLiteral("Random"), QStringLiteral("MLS"), QStringLiteral("Pseudo-random")};
    // Same order as headers, so index i names one source in both. Each source takes two grid rows,
    // its switch and sliders in row 2i and its filter below, which leaves row 6 for the stretch.
    ZEVOSigGenNoiseControls* sources[3] = {&randomNoise, &mls, &pseudorandom};
    for (int i = 0; i < 3; ++i) {
        ZEVOSigGenNoiseControls& n = *sources[i];
        const int row = 2 * i;
        n.onOff = new QCheckBox(headers[i], page);
        grid->addWidget(n.onOff, row, 0);
        n.level = slider(page, 0, 1, kLevelSteps);
        n.pan = slider(page, -1, 1, kPanSteps);
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(QStringLiteral("Level"), page));
        line->addWidget(n.level);
        line->addWidget(valueOf(n.level, kLevelSteps, false));
        line->addWidget(new QLabel(QStringLiteral("Pan"), page));
        line->addWidget(n.pan);
        line->addWidget(valueOf(n.pan, kPanSteps, true));
        grid->addLayout(line, row, 1);
        auto* second = new QHBoxLayout;
        n.filter = radios(page, second, {QStringLiteral("White"), QStringLiteral("Pink")});
        // Random noise has no sequence, so its length pointer stays null and must be tested before
        // use in code shared by the three sources.
        if (i > 0) {
            n.length = new QComboBox(page);
            second->addWidget(new QLabel(i == 1 ? QStringLiteral("Order") : QStringLiteral("Length"), page));
            second->addWidget(n.length);
        }
        second->addStretch(1);
        grid->addLayout(second, row + 1, 1);
    }
    // Index 0 is order 5 and index 15 is order 20, the same selection numbers that the mlsLength
    // field stores.
    for (int order = 5; order <= 20; ++order)
        mls.length->addItem(QString::number(order));
    // Here the index is a place in kPseudorandomLengths, not a length: index 2 stands for 1000
    // samples.
    for (int length : kPseudorandomLengths)
        pseudorandom.length->addItem(QString::number(length));
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* ZEVOSigGenControlsView::makeGeneratorTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    // Left empty here. The auGeneratorOutput field takes index 0 as no unit chosen, so the units
    // have to start at index 1.
    auPopUp = new QComboBox(page);
    auPopUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    showHideAUButton = new QPushButton(QStringLiteral("Editor"), page);
    showHideAUButton->setCheckable(true);
    playStopButton = new QPushButton(QString::fromStdString(tsl::uiString("Start")), page);
    // Checkable, so the button itself holds whether the unit should play; the auGeneratorOutput
    // field sets that state before it runs the button's action.
    playStopButton->setCheckable(true);
    row->addWidget(auPopUp, 1);
    row->addWidget(showHideAUButton);
    row->addWidget(playStopButton);
    layout->addLayout(row);
    auInfoText = new QPlainTextEdit(page);
    auInfoText->setReadOnly(true);
    auInfoText->setMinimumHeight(3 * auInfoText->fontMetrics().lineSpacing() + 12);
    layout->addWidget(auInfoText, 1);
    return page;
}
