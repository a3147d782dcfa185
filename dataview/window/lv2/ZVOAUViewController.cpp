/*
 * Shows the controls of one plug-in in a window and applies presets to all its instances.
 * showCocoaViewForAU() makes a parameter object per port, makeGenericView() makes a control for
 * each, and setAUCocoaView() puts the result in place of the previous view and fits the window to
 * it. The controls hold plain pointers to the parameters and the meters hold indexes into
 * parameters_, so a change of parameters_ must be followed by a new view in the same call.
 * Controls write to the parameters but are not told of outside changes; only the meters are polled
 * by a timer. For that reason a preset also leads to a new view.
 */
#include "ZVOAUViewController.h"

#include "LV2Error.h"
#include "LV2Instance.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<long> untitledCounter {0};
// Atomic, so that two callers cannot draw the same number.
std::atomic<long> uniqueIDCounter {0};

// Resolution shared by the meters and the sliders that do not move in whole numbers.
constexpr int kSliderSteps = 1000;
// Dynamic property that ties a progress bar to its parameter's index, read back by updateMeters().
const char* const kMeterProperty = "tsl_meter_index";

} // namespace

ZVOAUViewController::ZVOAUViewController(QWidget* parent) : QMainWindow(parent), OVRAElement(tsl::decodeTag)
{
    setUniqueID(calculateNewUniqueID());
    setContainer(nullptr, "audioUnits");
    declareScriptProperties();
    setName("Untitled " + std::to_string(++untitledCounter));
    auto* toolbar = toolbar_ = addToolBar(QString::fromLatin1(kToolbarIdentifier));
    toolbar->setObjectName(QString::fromLatin1(kToolbarIdentifier));
    toolbar->setMovable(false);
    viewMenu_ = new QComboBox(toolbar);
    viewMenu_->setToolTip(QStringLiteral("Select the AU's interface."));
    viewMenu_->addItem(QString::fromLatin1(kGenericViewTitle));
    toolbar->addWidget(viewMenu_);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    presetsMenu_ = new QComboBox(toolbar);
    presetsMenu_->setToolTip(QStringLiteral("Work with AU presets."));
    presetsMenu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbar->addWidget(presetsMenu_);
    showHidePresets_ = toolbar->addAction(QStringLiteral("Show Presets"), this, [this] { toggleAUPresetsDrawer(); });
    // activated is emitted for a choice by the user only, so changing the menu from code applies
    // no preset. Entry 0 is not treated as a preset.
    connect(presetsMenu_, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            setPreset(presetsMenu_->itemText(index).toStdString());
    });
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    box_ = new QWidget(central);
    row->addWidget(box_, 1);
    setCentralWidget(central);
    meterTimer_ = new QTimer(this);
    meterTimer_->setInterval(100);
    connect(meterTimer_, &QTimer::timeout, this, [this] { updateMeters(); });
    buildPresetsDrawer();
    buildSavePresetSheet();
    refreshPresets();
    // Comes last because it sizes the window from the toolbar, the box and the central layout made
    // above.
    setAUCocoaView(new QWidget, true, true);
}

ZVOAUViewController::~ZVOAUViewController() = default;

std::string ZVOAUViewController::calculateNewUniqueID()
{
    char text[64];
    // The process number keeps identifiers of programs running at the same time apart, the counter
    // those within one: process 4711 starts with "AUV-4711-1".
    std::snprintf(text, sizeof text, "AUV-%d-%ld", static_cast<int>(getpid()), ++uniqueIDCounter);
    return text;
}

void ZVOAUViewController::setName(const std::string& name)
{
    OVRAElement::setName(name);
    setWindowTitle(QString::fromStdString(name));
}

void ZVOAUViewController::showCocoaViewForAU(std::vector<tsl::LV2Instance*> instances)
{
    // The parameters are made from the new instances before makeGenericView() reads them. The old
    // view still points to the cleared ones until setAUCocoaView() replaces it.
    instances_ = std::move(instances);
    parameters_.clear();
    chosenPreset_.clear();
    if (!instances_.empty()) {
        for (int i = 0; i < static_cast<int>(instances_.front()->parameters().size()); ++i)
            parameters_.push_back(std::make_unique<ZVOAUParameter>(this, instances_, i));
    }
    refreshPresets();
    setAUCocoaView(makeGenericView(), true, true);
}

void ZVOAUViewController::removeAUView()
{
    instances_.clear();
    parameters_.clear();
    chosenPreset_.clear();
    refreshPresets();
    // The blank view has no progress bars, so a meter tick that still arrives finds nothing to
    // look up in the emptied parameters_.
    setAUCocoaView(new QWidget, true, true);
}

// Picks the control by the first property that fits: an output becomes a meter, scale points a
// popup, a toggled port a check box, and the rest a slider. An output with scale points is
// therefore still a meter. The caller must install the returned view, because the timer set here
// works on view_.
QWidget* ZVOAUViewController::makeGenericView()
{
    auto* view = new QWidget;
    auto* form = new QFormLayout(view);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    bool meters = false;
    for (const std::unique_ptr<ZVOAUParameter>& owned : parameters_) {
        ZVOAUParameter& parameter = *owned;
        const tsl::LV2Parameter& info = parameter.info();
        QString label = QString::fromStdString(info.name);
        if (!info.unit.empty())
            label += QStringLiteral(" (%1)").arg(QString::fromStdString(info.unit));
        ZVOAUParameter* p = &parameter;
        if (info.isOutput) {
            auto* meter = new QProgressBar(view);
            meter->setRange(0, kSliderSteps);
            meter->setTextVisible(false);
            meter->setProperty(kMeterProperty, parameter.index());
            form->addRow(label, meter);
            meters = true;
        } else if (!info.scalePoints.empty()) {
            auto* popup = new QComboBox(view);
            for (const tsl::LV2ScalePoint& point : info.scalePoints)
                popup->addItem(QString::fromStdString(point.label), double(point.value));
            // A value that equals no scale point gives index -1, which leaves the popup without a
            // selection.
            popup->setCurrentIndex(popup->findData(double(parameter.value())));
            connect(popup, &QComboBox::activated, this,
                    [p, popup](int i) { p->setValue(float(popup->itemData(i).toDouble())); });
            form->addRow(label, popup);
        } else if (info.isToggled) {
            auto* box = new QCheckBox(view);
            // Set before the signal is connected, so that building the view writes nothing to the
            // plug-in.
            box->setChecked(parameter.value() > 0);
            connect(box, &QCheckBox::toggled, this, [p](bool on) { p->setValue(on ? 1.0f : 0.0f); });
            form->addRow(label, box);
        } else {
            auto* slider = new QSlider(Qt::Horizontal, view);
            auto* text = new QLabel(view);
            const float lo = info.minimum, hi = info.maximum;
            // An integer port spanning at most 1000 gets one slider position per value; others are
            // spread over 1000 steps.
            const bool steps = info.isInteger && hi - lo <= kSliderSteps;
            slider->setRange(steps ? int(lo) : 0, steps ? int(hi) : kSliderSteps);
            // For a range of -60 to 12, the value -24 lies at 36 / 72, which is position 500; the
            // handler below turns 500 back into -24.
            auto toSlider = [=](float v) {
                return steps ? int(std::lround(v)) : int(std::lround((v - lo) / (hi - lo) * kSliderSteps));
            };
            // An empty range would divide by zero, hence the test. The position is set before
            // connecting: in a range of 0 to 1, a value of 0.12345 lands on 123 and would
            // otherwise be written back as 0.123.
            slider->setValue(hi > lo ? toSlider(parameter.value()) : 0);
            text->setText(QString::fromStdString(parameter.stringValue()));
            // Room for a long number, so that the slider does not change its length as the digits
            // change.
            text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("-000000.0")));
            connect(slider, &QSlider::valueChanged, this, [=](int s) {
                // The text is read back from the parameter after the write, so it shows what the
                // plug-in holds rather than what was asked for.
                p->setValue(steps ? float(s) : lo + (hi - lo) * float(s) / kSliderSteps);
                text->setText(QString::fromStdString(p->stringValue()));
            });
            auto* row = new QWidget(view);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(slider, 1);
            layout->addWidget(text);
            form->addRow(label, row);
        }
    }
    if (parameters_.empty())
        form->addRow(
            new QLabel(instances_.empty() ? QStringLiteral("No plug-in") : QStringLiteral("No parameters"), view));
    // The timer runs only for views that have a meter to refresh.
    meters ? meterTimer_->start() : meterTimer_->stop();
    view->resize(view->sizeHint());
    return view;
}

void ZVOAUViewController::updateMeters()
{
    if (!view_)
        return;
    // Every progress bar in the view is taken for a meter, and its index must be valid in the
    // current parameters_. In a range of -60 to 0, the value -15 gives 45 / 60, which is 750; an
    // empty range shows 0.
    for (QProgressBar* meter : view_->findChildren<QProgressBar*>()) {
        const ZVOAUParameter& p = *parameters_[static_cast<std::size_t>(meter->property(kMeterProperty).toInt())];
        const float range = p.maxValue() - p.minValue();
        meter->setValue(range > 0 ? int(std::lround((p.value() - p.minValue()) / range * kSliderSteps)) : 0);
    }
}

// Takes over the view by making it a child of the box; a null view changes nothing and the present
// one stays.
void ZVOAUViewController::setAUCocoaView(QWidget* view, bool resizesWidth, bool resizesHeight)
{
    if (!view)
        return;
    if (view_) {
        // Out of sight now: the deletion waits for the event loop.
        view_->hide();
        view_->deleteLater();
    }
    sizing_ = ZVOAUViewSizing::fit(view->size(), resizesWidth, resizesHeight);
    view->setParent(box_);
    view->resize(sizing_.view);
    view->move(sizing_.topLeft());
    // Needed because setParent() hides a widget.
    view->show();
    view_ = view;
    box_->setMinimumSize(sizing_.content);
    box_->setMaximumSize(sizing_.maximum);
    applyWindowSize();
}

// The content's size, with the toolbar above it and the open drawer beside.
void ZVOAUViewController::applyWindowSize()
{
    const int toolbarHeight = toolbar_->sizeHint().height();
    const QSize drawer = drawerVisible_ ? drawer_->minimumSizeHint() : QSize(0, 0);
    const int spacing = drawerVisible_ ? centralWidget()->layout()->spacing() : 0;
    const int extra = drawer.width() + spacing;
    // The taller of content and drawer decides. Content of 400 x 300 with a drawer of 200 x 350, a
    // spacing of 6 and a toolbar of 40 gives a window of 606 x 390.
    const int height = std::max(sizing_.content.height(), drawer.height());
    setMinimumSize(sizing_.content.width() + extra, height + toolbarHeight);
    // Capped because a maximum already at Qt's limit would exceed it once the extras are added.
    // The height also takes in the drawer, so that the maximum cannot fall below the minimum.
    setMaximumSize(std::min(sizing_.maximum.width() + extra, QWIDGETSIZE_MAX),
                   std::min(std::max(sizing_.maximum.height(), height) + toolbarHeight, QWIDGETSIZE_MAX));
    resize(sizing_.content.width() + extra, height + toolbarHeight);
}

// "None" has no slash, so setPreset() does not accept it back.
std::string ZVOAUViewController::preset() const { return chosenPreset_.empty() ? "None" : chosenPreset_; }

std::vector<std::string> ZVOAUViewController::availablePresets() const
{
    std::vector<std::string> texts;
    for (const Offered& offered : presets_)
        texts.push_back(offered.text);
    return texts;
}

// Returns false so that a caller can record the error and leave in one statement.
bool ZVOAUViewController::fail(const char* message)
{
    errorNumber_ = -1708;
    errorMessage_ = message;
    return false;
}

bool ZVOAUViewController::setPreset(const std::string& value)
{
    // Cleared first, so that after a success no earlier error is left.
    errorNumber_ = 0;
    errorMessage_.clear();
    const auto slash = value.find('/');
    // Exactly one slash with text on both sides is required: "Factory/Bright" passes, while
    // "/Bright", "Factory/" and "A/B/C" are refused before the list is searched.
    if (slash == std::string::npos || slash == 0 || slash + 1 == value.size()
        || value.find('/', slash + 1) != std::string::npos)
        return fail(kInvalidPresetMessage);
    const auto found =
        std::find_if(presets_.begin(), presets_.end(), [&](const Offered& o) { return o.text == value; });
    if (found == presets_.end() || instances_.empty())
        return fail(kUnavailablePresetMessage);
    try {
        for (tsl::LV2Instance* instance : instances_)
            instance->applyPreset(found->uri);
    } catch (const tsl::LV2Error&) {
        return fail(kUnavailablePresetMessage);
    }
    // Reached only when every instance took the preset; after a failure the earlier choice and the
    // controls stay as they were.
    chosenPreset_ = value;
    refreshPresets();
    setAUCocoaView(makeGenericView(), true, true);
    return true;
}

void ZVOAUViewController::closeEvent(QCloseEvent* event)
{
    meterTimer_->stop();
    QMainWindow::closeEvent(event);
    // The callback is optional and runs after the base class has handled the event.
    if (closed_)
        closed_();
}
