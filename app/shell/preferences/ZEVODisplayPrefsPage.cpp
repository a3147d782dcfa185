/*
 * Builds the Display page and keeps its controls in step with edited_, the one working copy of the
 * values. resetElementPrefs fills edited_ from user defaults and showValues copies it to the
 * controls; after that each control's handler writes its own value back to edited_. The element
 * table reads and writes the same copy through its model. Nothing here saves or applies: the
 * buttons only emit signals, and their receiver reads edited().
 */
#include "ZEVODisplayPrefsPage.h"

#include "ZEVOColorCell.h"
#include "ZEVOColorWell.h"
#include "ZEVODisplayElementModel.h"
#include "ZEVODisplayPrefsApply.h"
#include "ZEVOSegmentedControl.h"
#include "ZEVOTableView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using P = ZEVODisplayPrefs;

// Both arrays run parallel to wells_, so the three must stay in the same order. The custom bar
// well must remain at position 4, because the layout and the visibility code address it by that
// number.
constexpr std::size_t kWellIndexes[] = {P::Background, P::Text, P::TextBackground, P::Selection, P::CustomBar};
constexpr const char* kWellLabels[] = {"Background:", "Text:", "Text background:", "Selection:", "Custom bar colour"};

} // namespace

// The controls are created before the two calls at the end: setChoosers needs colorCell_, and
// resetElementPrefs goes through showValues, which touches the wells, the popup, the fields and
// the model.
ZEVODisplayPrefsPage::ZEVODisplayPrefsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DisplayPrefsPage"));
    // The model holds a reference to edited_, so the page must always assign into that member and
    // never swap in another object.
    model_ = new ZEVODisplayElementModel(edited_, this);
    table_ = new ZEVOTableView;
    table_->setModel(model_);
    colorCell_ = new ZEVOColorCell(table_);
    table_->setItemDelegateForColumn(ZEVODisplayElementModel::ColorColumn, colorCell_);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::SelectedClicked);
    table_->horizontalHeader()->setSectionResizeMode(ZEVODisplayElementModel::ElementColumn, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(ZEVODisplayElementModel::ThicknessColumn,
                                                     QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(ZEVODisplayElementModel::ColorColumn,
                                                     QHeaderView::ResizeToContents);
    table_->setMinimumHeight(130);

    auto* colors = new QGridLayout;
    for (std::size_t i = 0; i < wells_.size(); ++i) {
        wells_[i] = new ZEVOColorWell(QString::fromLatin1(kWellLabels[i]).remove(QLatin1Char(':')));
        connect(wells_[i], &ZEVOColorWell::chooseRequested, this, [this, i] { chooseWellColor(kWellIndexes[i]); });
    }
    // Lays the first four wells out in two rows of label and well pairs: i = 3 lands in row 1,
    // with its label in column 2 and its well in column 3. The fifth well goes beside the
    // bar-meter segments instead.
    for (int i = 0; i < 4; ++i) {
        colors->addWidget(new QLabel(QString::fromLatin1(kWellLabels[i])), i / 2, (i % 2) * 2, Qt::AlignRight);
        colors->addWidget(wells_[std::size_t(i)], i / 2, (i % 2) * 2 + 1, Qt::AlignLeft);
    }

    decimationPopup_ = new QComboBox;
    decimationPopup_->addItems({QStringLiteral("Sample skipping"), QStringLiteral("Min/max envelope")});
    // The activated signal comes only from the user's choice, so setCurrentIndex in showValues
    // does not write back here. The item's position is the stored type, which makes the order of
    // the items part of the saved format.
    connect(decimationPopup_, &QComboBox::activated, this, [this](int index) { edited_.decimationType = index; });
    thresholdField_ = new QLineEdit;
    thresholdField_->setAccessibleName(QStringLiteral("Decimation threshold"));
    thresholdField_->setMinimumWidth(60);
    connect(thresholdField_, &QLineEdit::editingFinished, this,
            &ZEVODisplayPrefsPage::decimationThresholdTextFieldAction);
    fontButton_ = new QPushButton;
    fontButton_->setAccessibleName(QStringLiteral("Axis font"));
    connect(fontButton_, &QPushButton::clicked, this, &ZEVODisplayPrefsPage::changeTextFont);

    barColors_ = new ZEVOSegmentedControl;
    barColors_->setSegmentCount(2);
    for (int i = 0; i < 2; ++i)
        barColors_->setLabel(QString::fromLatin1(kBarColorTypes[i]), i);
    barColors_->setMinimumWidth(150);
    connect(barColors_, &ZEVOSegmentedControl::segmentSelected, this, &ZEVODisplayPrefsPage::segmentedControlAction);
    auto* segments = new QHBoxLayout;
    segments->addWidget(barColors_);
    segments->addSpacing(8);
    segments->addWidget(wells_[4]);
    segments->addStretch();

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Decimation:")), 0, 0, Qt::AlignRight);
    options->addWidget(decimationPopup_, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("Threshold:")), 0, 2, Qt::AlignRight);
    options->addWidget(thresholdField_, 0, 3);
    options->addWidget(new QLabel(QStringLiteral("Axis font:")), 1, 0, Qt::AlignRight);
    options->addWidget(fontButton_, 1, 1, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("Bar meters:")), 2, 0, Qt::AlignRight);
    options->addLayout(segments, 2, 1, 1, 3);
    options->setColumnStretch(1, 1);

    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    apply_ = new QPushButton(QStringLiteral("Apply"));
    ok_ = new QPushButton(QStringLiteral("OK"));
    ok_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &ZEVODisplayPrefsPage::cancelRequested);
    connect(apply_, &QPushButton::clicked, this, &ZEVODisplayPrefsPage::applyRequested);
    connect(ok_, &QPushButton::clicked, this, &ZEVODisplayPrefsPage::okRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    buttons->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addLayout(colors);
    layout->addLayout(options);
    layout->addLayout(buttons);
    setChoosers(ZEVOPrefsChoosers::system());
    resetElementPrefs();
}

ZEVODisplayPrefsPage::~ZEVODisplayPrefsPage() = default;

// Returns null for an index that has no well, such as a grid, cursor or trace colour, which is
// edited in the table.
ZEVOColorWell* ZEVODisplayPrefsPage::colorWell(std::size_t colorIndex) const
{
    for (std::size_t i = 0; i < wells_.size(); ++i)
        if (kWellIndexes[i] == colorIndex)
            return wells_[i];
    return nullptr;
}

QAbstractButton* ZEVODisplayPrefsPage::barColorSegment(int segment) const { return barColors_->segment(segment); }

// The argument is moved from first, so the colour chooser for the table's cells must be taken from
// choosers_. Cells and wells then open the same chooser.
void ZEVODisplayPrefsPage::setChoosers(ZEVOPrefsChoosers choosers)
{
    choosers_ = std::move(choosers);
    colorCell_->setChooser(choosers_.color);
}

// Discards any unsaved edits, since the whole of edited_ is overwritten.
void ZEVODisplayPrefsPage::resetElementPrefs()
{
    edited_ = ZEVODisplayPrefs::load(tsl::UserDefaults::standard());
    showValues();
}

void ZEVODisplayPrefsPage::showValues()
{
    // A stored type with no matching item leaves the popup as it was, and edited_ keeps the stored
    // number until the user picks an item.
    if (edited_.decimationType >= 0 && edited_.decimationType < decimationPopup_->count())
        decimationPopup_->setCurrentIndex(edited_.decimationType);
    showThreshold();
    for (std::size_t i = 0; i < wells_.size(); ++i)
        wells_[i]->setColor(ZEVODisplayPrefsApply::toQColor(edited_.colors[kWellIndexes[i]]));
    // Any scheme other than "Custom", an unknown or empty one included, shows as the first
    // segment. The stored string itself is not changed by showing it.
    const bool custom = edited_.barColorType == ZEVODisplayPrefs::kCustomBarColorType;
    barColors_->setSelectedSegment(custom ? 1 : 0);
    wells_[4]->setVisible(custom);
    showFont();
    // The table reads edited_ by reference, so it has nothing to copy and only has to be told that
    // the values changed.
    model_->reload();
}

// The new colour goes through the model's setData instead of straight into edited_, the path a
// cell edit takes as well. A row outside the table, a missing chooser or a cancelled choice
// changes nothing.
void ZEVODisplayPrefsPage::colorClick(int row)
{
    if (row < 0 || row >= ZEVODisplayElementModel::kRowCount || !choosers_.color)
        return;
    const QModelIndex index = model_->index(row, ZEVODisplayElementModel::ColorColumn);
    if (const std::optional<QColor> chosen = choosers_.color(index.data(Qt::EditRole).value<QColor>(), this))
        model_->setData(index, *chosen, Qt::EditRole);
}

// colorIndex must be one of kWellIndexes, because the well found for it is used without a null
// test; the constructor's connections pass only those. A cancelled or invalid choice leaves both
// the value and the well alone.
void ZEVODisplayPrefsPage::chooseWellColor(std::size_t colorIndex)
{
    if (!choosers_.color)
        return;
    ZEVOColorWell* well = colorWell(colorIndex);
    if (const std::optional<QColor> chosen = choosers_.color(well->color(), this); chosen && chosen->isValid()) {
        edited_.colors[colorIndex] = ZEVODisplayPrefsApply::fromQColor(*chosen);
        well->setColor(*chosen);
    }
}

// Only the family and the point size of the chosen font are kept; its weight and slant are
// dropped.
void ZEVODisplayPrefsPage::changeTextFont()
{
    if (!choosers_.font)
        return;
    if (const std::optional<QFont> chosen = choosers_.font(ZEVODisplayPrefsApply::axisFont(edited_), this)) {
        if (chosen->family().isEmpty())
            return;
        edited_.fontName = chosen->family().toStdString();
        // Qt reports -1 as the point size of a font that was sized in pixels; the previous size
        // stays in that case.
        if (chosen->pointSizeF() > 0)
            edited_.fontSize = static_cast<float>(chosen->pointSizeF());
        showFont();
    }
}

void ZEVODisplayPrefsPage::segmentedControlAction(int segment)
{
    // Only segment 1 selects "Custom"; any other number falls back to "Default", so the array is
    // never read out of range.
    edited_.barColorType = kBarColorTypes[segment == 1 ? 1 : 0];
    wells_[4]->setVisible(edited_.barColorType == ZEVODisplayPrefs::kCustomBarColorType);
}

// The parse must use up the whole trimmed text: "2.5" is taken, while "2.5x" stops at the x and is
// refused. from_chars ignores the locale, so "2,5" is refused too, whatever the user's decimal
// sign.
void ZEVODisplayPrefsPage::decimationThresholdTextFieldAction()
{
    const std::string text = thresholdField_->text().trimmed().toStdString();
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a finite, non-negative number is a threshold; anything else
    // shows the value kept.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0)
        edited_.decimationThreshold = value;
    // Runs for accepted text as well, so "2.50" is tidied to "2.5".
    showThreshold();
}

void ZEVODisplayPrefsPage::showThreshold()
{
    char text[32];
    // to_chars writes the shortest text that reads back as the same float, so showing and
    // re-entering a threshold does not alter it. It adds no terminating zero, hence the length
    // taken from r.ptr.
    const auto r = std::to_chars(text, text + sizeof text, edited_.decimationThreshold);
    thresholdField_->setText(QString::fromLatin1(text, int(r.ptr - text)));
}

void ZEVODisplayPrefsPage::showFont()
{
    char size[32];
    std::snprintf(size, sizeof size, "%2.1f", double(edited_.fontSize));
    // Both parts are filled in by one arg call, so a percent sign in a family name is not taken
    // for a placeholder. Size 12 with the family Sans reads "Sans - 12.0".
    fontButton_->setText(
        QStringLiteral("%1 - %2").arg(QString::fromStdString(edited_.fontName), QString::fromLatin1(size)));
}
