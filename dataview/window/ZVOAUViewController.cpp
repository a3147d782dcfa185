/*
 * Shows a group of LV2 instances in a window, with one generated control per parameter and a menu
 * of presets. Controls write through the ZVOAUParameter objects, and a timer polls the output
 * ports for the meters. Controls read their value only while being built, so loading a preset
 * builds the view anew. Showing, removing and loading all end in setAUCocoaView, which swaps the
 * view and sets the window's size limits.
 */
#include "ZVOAUViewController.h"

#include "LV2Error.h"
#include "LV2Instance.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QUrl>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

// Both counters are shared by the windows of the process, and the increment comes first, so
// numbering starts at 1.
std::atomic<long> untitledCounter {0};
std::atomic<long> uniqueIDCounter {0};

// Sliders and bars hold integers only, so a real range is spread over this many positions.
constexpr int kSliderSteps = 1000;
const char* const kMeterProperty = "tsl_meter_index";

// A bundle folder name from a preset's label: letters, digits, '-' and '_'
// kept, everything else (path separators, dots) made '_'.
std::string safeBundleName(const std::string& label)
{
    // "My/Pad 1.2" becomes "My_Pad_1_2.preset.lv2"; an empty label falls back to "Preset".
    std::string name;
    for (char c : label)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return (name.empty() ? std::string("Preset") : name) + ".preset.lv2";
}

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
    toolbar->addAction(QStringLiteral("Save Preset…"), this, [this] {
        bool ok = false;
        const QString label = QInputDialog::getText(this, QStringLiteral("Save Preset"), QStringLiteral("Preset name:"),
                                                    QLineEdit::Normal, QString(), &ok);
        if (ok && !label.trimmed().isEmpty())
            saveUserPreset(label.trimmed().toStdString());
    });
    toolbar->addAction(QStringLiteral("Show Presets Folder"), this, [] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(userPresetFolder())));
    });
    connect(presetsMenu_, &QComboBox::activated, this, [this](int index) {
        // Entry 0 only shows the current choice or the placeholder, so picking it loads nothing.
        if (index > 0)
            setPreset(presetsMenu_->itemText(index).toStdString());
    });
    box_ = new QWidget(this);
    setCentralWidget(box_);
    meterTimer_ = new QTimer(this);
    // Ten updates a second once started; makeGenericView starts the timer only when there is a
    // meter to move.
    meterTimer_->setInterval(100);
    connect(meterTimer_, &QTimer::timeout, this, [this] { updateMeters(); });
    // Both calls use the menu, toolbar and box made above, so they come last. Without instances
    // they leave just the placeholder entry and a blank view.
    refreshPresets();
    setAUCocoaView(new QWidget, true, true);
}

ZVOAUViewController::~ZVOAUViewController() = default;

std::string ZVOAUViewController::calculateNewUniqueID()
{
    // The process number keeps apart windows of processes running at the same time: process 4321
    // yields AUV-4321-1, then AUV-4321-2.
    char text[64];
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
    instances_ = std::move(instances);
    // Generated controls keep plain pointers to these objects, so emptying the list must be
    // followed by replacing the view, as the last call here does.
    parameters_.clear();
    chosenPreset_.clear();
    if (!instances_.empty()) {
        // The first instance sets the list of parameters, and each index is then used on the whole
        // group, so the instances must share one parameter layout.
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
    setAUCocoaView(new QWidget, true, true);
}

// Builds one row per parameter. The tests run in order, so an output becomes a meter even if it
// has scale points, and a toggle with scale points becomes a popup. Starting values are set before
// the signals are connected, so building the view writes nothing back to the instances.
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
            // updateMeters finds the bar's parameter again through this index.
            meter->setProperty(kMeterProperty, parameter.index());
            form->addRow(label, meter);
            meters = true;
        } else if (!info.scalePoints.empty()) {
            auto* popup = new QComboBox(view);
            for (const tsl::LV2ScalePoint& point : info.scalePoints)
                popup->addItem(QString::fromStdString(point.label), double(point.value));
            // A value that equals no scale point gives -1 and leaves the popup without a
            // selection.
            popup->setCurrentIndex(popup->findData(double(parameter.value())));
            connect(popup, &QComboBox::activated, this,
                    [p, popup](int i) { p->setValue(float(popup->itemData(i).toDouble())); });
            form->addRow(label, popup);
        } else if (info.isToggled) {
            auto* box = new QCheckBox(view);
            box->setChecked(parameter.value() > 0);
            connect(box, &QCheckBox::toggled, this, [p](bool on) { p->setValue(on ? 1.0f : 0.0f); });
            form->addRow(label, box);
        } else {
            auto* slider = new QSlider(Qt::Horizontal, view);
            auto* text = new QLabel(view);
            const float lo = info.minimum, hi = info.maximum;
            // An integer range of 0 to 127 gets one position per whole number; one of 20 to 20000
            // is too wide and is spread over the 1000 steps.
            const bool steps = info.isInteger && hi - lo <= kSliderSteps;
            slider->setRange(steps ? int(lo) : 0, steps ? int(hi) : kSliderSteps);
            // In a range of -60 to 0, the value -15 lies 45/60 of the way and gives position 750;
            // the handler below turns 750 back into -15.
            auto toSlider = [=](float v) {
                return steps ? int(std::lround(v)) : int(std::lround((v - lo) / (hi - lo) * kSliderSteps));
            };
            // An empty range would divide by zero in toSlider, so it stays at position 0.
            slider->setValue(hi > lo ? toSlider(parameter.value()) : 0);
            text->setText(QString::fromStdString(parameter.stringValue()));
            // Room for a long number is kept from the start, so the slider does not change width
            // as the text does.
            text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("-000000.0")));
            connect(slider, &QSlider::valueChanged, this, [=](int s) {
                p->setValue(steps ? float(s) : lo + (hi - lo) * float(s) / kSliderSteps);
                // The text is read back from the parameter, so it shows what the first instance
                // holds and not the slider's position.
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
        form->addRow(new QLabel(instances_.empty() ? QStringLiteral("No plug-in") : QStringLiteral("No parameters"), view));
    meters ? meterTimer_->start() : meterTimer_->stop();
    // setAUCocoaView takes the view's size as its natural size, so it has to be set before the
    // view is handed over.
    view->resize(view->sizeHint());
    return view;
}

void ZVOAUViewController::updateMeters()
{
    if (!view_)
        return;
    for (QProgressBar* meter : view_->findChildren<QProgressBar*>()) {
        const ZVOAUParameter& p = *parameters_[static_cast<std::size_t>(meter->property(kMeterProperty).toInt())];
        // With a range of 0 to 2, a value of 0.5 fills the bar to 250 of 1000; a range without
        // width shows an empty bar.
        const float range = p.maxValue() - p.minValue();
        meter->setValue(range > 0 ? int(std::lround((p.value() - p.minValue()) / range * kSliderSteps)) : 0);
    }
}

// Takes over the widget as a child of box_ and fits the window to it; a null view leaves the
// present one in place.
void ZVOAUViewController::setAUCocoaView(QWidget* view, bool resizesWidth, bool resizesHeight)
{
    if (!view)
        return;
    // Deletion waits for the event loop, so a widget still handling an event is not destroyed
    // under its caller.
    if (view_)
        view_->deleteLater();
    sizing_ = ZVOAUViewSizing::fit(view->size(), resizesWidth, resizesHeight);
    view->setParent(box_);
    view->resize(sizing_.view);
    view->move(sizing_.topLeft());
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
    view_ = view;
    box_->setMinimumSize(sizing_.content);
    box_->setMaximumSize(sizing_.maximum);
    const int toolbarHeight = toolbar_->sizeHint().height();
    setMinimumSize(sizing_.content.width(), sizing_.content.height() + toolbarHeight);
    // The toolbar's height comes on top of the content's limits, and the sum is capped because Qt
    // allows no size above QWIDGETSIZE_MAX.
    setMaximumSize(sizing_.maximum.width(), std::min(sizing_.maximum.height() + toolbarHeight, QWIDGETSIZE_MAX));
    resize(sizing_.content.width(), sizing_.content.height() + toolbarHeight);
}

void ZVOAUViewController::refreshPresets()
{
    presets_.clear();
    if (!instances_.empty()) {
        const std::string userPrefix = "file://" + userPresetFolder();
        for (const tsl::LV2Preset& preset : instances_.front()->presets()) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            const bool user = preset.uri.rfind(userPrefix, 0) == 0;
            // A '/' in a label would make the text read as a longer path.
            std::string label = preset.label;
            std::replace(label.begin(), label.end(), '/', '_');
            presets_.push_back({std::string(user ? "user/" : "factory/") + label, preset.uri});
        }
    }
    // Refilling the menu does not emit activated, so it cannot lead back into setPreset.
    presetsMenu_->clear();
    // The heading drops the group: "user/Warm" is shown as "Warm".
    presetsMenu_->addItem(chosenPreset_.empty() ? QString::fromLatin1(kUntitledPreset)
                                                : QString::fromStdString(chosenPreset_.substr(chosenPreset_.find('/') + 1)));
    for (const Offered& offered : presets_)
        presetsMenu_->addItem(QString::fromStdString(offered.text));
}

std::string ZVOAUViewController::preset() const { return chosenPreset_.empty() ? "None" : chosenPreset_; }

std::vector<std::string> ZVOAUViewController::availablePresets() const
{
    std::vector<std::string> texts;
    for (const Offered& offered : presets_)
        texts.push_back(offered.text);
    return texts;
}

bool ZVOAUViewController::fail(const char* message)
{
    errorNumber_ = -1708;
    errorMessage_ = message;
    return false;
}

// Takes the text of an offered preset, group and label joined by one slash. On failure the chosen
// preset and the view stay as they were, and the error fields tell the reason.
bool ZVOAUViewController::setPreset(const std::string& value)
{
    errorNumber_ = 0;
    errorMessage_.clear();
    const auto slash = value.find('/');
    // "Warm", "/Warm", "user/" and "user/a/b" are refused here as malformed; a well-formed text
    // that is not offered gets the other message below.
    if (slash == std::string::npos || slash == 0 || slash + 1 == value.size() || value.find('/', slash + 1) != std::string::npos)
        return fail(kInvalidPresetMessage);
    const auto found = std::find_if(presets_.begin(), presets_.end(), [&](const Offered& o) { return o.text == value; });
    if (found == presets_.end() || instances_.empty())
        return fail(kUnavailablePresetMessage);
    try {
        // found points into presets_, so its address must be used before refreshPresets empties
        // that list.
        for (tsl::LV2Instance* instance : instances_)
            instance->applyPreset(found->uri);
    } catch (const tsl::LV2Error&) {
        return fail(kUnavailablePresetMessage);
    }
    chosenPreset_ = value;
    refreshPresets();
    setAUCocoaView(makeGenericView(), true, true);
    return true;
}

std::string ZVOAUViewController::userPresetFolder()
{
    // refreshPresets compares preset addresses with this same path to tell user presets from
    // factory ones.
    return QDir::homePath().toStdString() + "/.lv2";
}

bool ZVOAUViewController::saveUserPreset(const std::string& label)
{
    if (instances_.empty() || label.empty())
        return false;
    try {
        // Saving from the first instance is enough, since values and presets are applied to the
        // whole group.
        instances_.front()->savePreset(label, userPresetFolder() + "/" + safeBundleName(label));
    } catch (const tsl::LV2Error&) {
        return false;
    }
    // The same replacement as in refreshPresets, so the choice matches the offered text:
    // "Warm/Soft" becomes "user/Warm_Soft".
    std::string text = label;
    std::replace(text.begin(), text.end(), '/', '_');
    chosenPreset_ = "user/" + text;
    refreshPresets();
    return true;
}

void ZVOAUViewController::closeEvent(QCloseEvent* event)
{
    meterTimer_->stop();
    QMainWindow::closeEvent(event);
    // The callback runs last, so nothing here touches the window after the owner has reacted.
    if (closed_)
        closed_();
}
