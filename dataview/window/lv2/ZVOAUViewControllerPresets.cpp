// The LV2 editor's presets: the drawer that lists them, the sheet that
// saves one, and the folders they live in.

#include "ZVOAUViewController.h"

#include "LV2Error.h"
#include "LV2Instance.h"
#include "ZEVOPlugInHost.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace {

// A bundle folder name from a preset's label: letters, digits, '-' and '_'
// kept, everything else (path separators, dots) made '_'.
std::string safeBundleName(const std::string& label)
{
    // Every byte of the label adds exactly one character, so only an empty label leaves the name
    // empty.
    std::string name;
    // The cast is needed because isalnum is undefined for negative char values, which the bytes of
    // non-ASCII UTF-8 text can be. "Pad.1/a" becomes "Pad_1_a".
    for (char c : label)
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return (name.empty() ? std::string("Preset") : name) + ".preset.lv2";
}

// A '/' in a label would make the text read as a longer path.
std::string listedLabel(std::string label)
{
    // The first '/' separates domain from label: "Pads/Warm" saved for the user is listed as
    // "user/Pads_Warm".
    std::replace(label.begin(), label.end(), '/', '_');
    return label;
}

// Does nothing while no host object is set.
void markProjectChanged()
{
    if (ZEVOPlugInHost* application = ZEVOPlugInHost::shared())
        application->setProjectNeedsSave(true);
}

} // namespace

std::string ZVOAUViewController::userPresetFolder() { return QDir::homePath().toStdString() + "/.lv2"; }

// An empty result switches off the shared location: the sheet disables its button, savePresetIn
// refuses the save, and refreshPresets lists nothing under "local/".
std::string ZVOAUViewController::localPresetFolder()
{
    const char* folder = "/usr/local/lib/lv2";
    return QFileInfo(QString::fromLatin1(folder)).isDir() && ::access(folder, W_OK) == 0 ? folder : "";
}

void ZVOAUViewController::buildPresetsDrawer()
{
    drawer_ = new QFrame(centralWidget());
    drawer_->setObjectName(QStringLiteral("auPresetsDrawer"));
    static_cast<QFrame*>(drawer_)->setFrameShape(QFrame::StyledPanel);
    auto* content = drawer_;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("Presets"), content));
    presetsList_ = new QListWidget(content);
    presetsList_->setMinimumSize(170, 100);
    layout->addWidget(presetsList_, 1);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save…"), content);
    auto* refresh = new QPushButton(QStringLiteral("Refresh"), content);
    showInFolder_ = new QPushButton(QStringLiteral("Show in Folder"), content);
    // Stays disabled until drawerSelectionChanged finds a chosen row whose preset is a local file.
    showInFolder_->setEnabled(false);
    buttons->addWidget(save);
    buttons->addWidget(refresh);
    buttons->addWidget(showInFolder_);
    layout->addLayout(buttons);
    content->setMaximumSize(400, 800);
    // The central widget and its layout must exist before this runs.
    centralWidget()->layout()->addWidget(drawer_);
    // Matches the initial value of drawerVisible_.
    drawer_->hide();
    connect(save, &QPushButton::clicked, this, [this] { iaAUSavePresetAction(); });
    connect(refresh, &QPushButton::clicked, this, [this] { iaAURefreshPresets(); });
    connect(showInFolder_, &QPushButton::clicked, this, [this] { iaAUShowPresetInFinder(); });
    connect(presetsList_, &QListWidget::currentRowChanged, this, [this] { drawerSelectionChanged(); });
    // Row texts are the offered "domain/label" values, so they go to setPreset as they are.
    connect(presetsList_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setPreset(item->text().toStdString()); });
}

void ZVOAUViewController::buildSavePresetSheet()
{
    saveSheet_ = new QDialog(this);
    saveSheet_->setObjectName(QStringLiteral("uiSaveAUPresetSheet"));
    saveSheet_->setWindowTitle(QStringLiteral("Save Preset"));
    saveSheet_->setWindowModality(Qt::WindowModal);
    auto* form = new QFormLayout(saveSheet_);
    saveName_ = new QLineEdit(saveSheet_);
    saveName_->setMinimumWidth(saveName_->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 20);
    form->addRow(QStringLiteral("Preset name:"), saveName_);
    // Both radio buttons share this parent, which makes Qt treat them as one exclusive group.
    auto* locations = new QWidget(saveSheet_);
    auto* row = new QVBoxLayout(locations);
    row->setContentsMargins(0, 0, 0, 0);
    saveUser_ =
        new QRadioButton(QStringLiteral("For me (%1)").arg(QString::fromStdString(userPresetFolder())), locations);
    saveLocal_ = new QRadioButton(QStringLiteral("For all users of this computer"), locations);
    saveUser_->setChecked(true);
    row->addWidget(saveUser_);
    row->addWidget(saveLocal_);
    form->addRow(QStringLiteral("Location:"), locations);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, saveSheet_);
    form->addRow(buttons);
    // The buttons are not wired to the dialog's own accept and reject; the two actions hide the
    // sheet themselves.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { saveAUPresetSheetOKAction(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { saveAUPresetSheetCancelAction(); });
}

void ZVOAUViewController::openAUPresetsDrawer() { setAUPresetsDrawerIsVisible(true); }

void ZVOAUViewController::closeAUPresetsDrawer() { setAUPresetsDrawerIsVisible(false); }

void ZVOAUViewController::toggleAUPresetsDrawer() { setAUPresetsDrawerIsVisible(!drawerVisible_); }

// The wanted state is kept in drawerVisible_ instead of being asked of the widget, whose
// isVisible() is also false while the window is hidden. Calling again with the same state applies
// the size and the action's text once more but does not mark the project changed.
void ZVOAUViewController::setAUPresetsDrawerIsVisible(bool visible)
{
    const bool changed = visible != drawerVisible_;
    drawerVisible_ = visible;
    drawer_->setVisible(visible);
    applyWindowSize();
    showHidePresets_->setText(visible ? QStringLiteral("Hide Presets") : QStringLiteral("Show Presets"));
    if (changed)
        markProjectChanged();
}

void ZVOAUViewController::iaAUSavePresetAction()
{
    // Checked at each opening, because the folder can appear or lose its write permission while
    // the editor is open.
    const bool local = !localPresetFolder().empty();
    saveLocal_->setEnabled(local);
    // A choice left over from an earlier opening would otherwise stay checked on the disabled
    // button.
    if (!local)
        saveUser_->setChecked(true);
    saveName_->clear();
    // open() returns at once; saving goes on in saveAUPresetSheetOKAction.
    saveSheet_->open();
    markProjectChanged();
}

void ZVOAUViewController::saveAUPresetSheetOKAction()
{
    // A name of spaces only is trimmed to nothing: no preset is saved and the sheet still closes.
    const std::string label = saveName_->text().trimmed().toStdString();
    if (!label.empty())
        saveLocal_->isChecked() ? saveLocalPreset(label) : saveUserPreset(label);
    saveSheet_->hide();
}

void ZVOAUViewController::saveAUPresetSheetCancelAction() { saveSheet_->hide(); }

void ZVOAUViewController::iaAURefreshPresets() { refreshPresets(); }

void ZVOAUViewController::iaAUShowPresetInFinder()
{
    // refreshPresets fills the list and presets_ in the same order, so the row is also the index
    // into presets_. It is -1 while nothing is chosen.
    const int row = presetsList_->currentRow();
    if (row < 0 || row >= static_cast<int>(presets_.size()))
        return;
    const QUrl file(QString::fromStdString(presets_[static_cast<std::size_t>(row)].uri));
    // absolutePath() drops the file name, so a preset in /x/Warm.preset.lv2/a.ttl opens
    // /x/Warm.preset.lv2. Presets whose URI is not a local file have no folder to show.
    if (file.isLocalFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}

// Uses the same test as iaAUShowPresetInFinder, so the button is enabled just when that action has
// a folder to open.
void ZVOAUViewController::drawerSelectionChanged()
{
    const int row = presetsList_->currentRow();
    showInFolder_->setEnabled(
        row >= 0 && row < static_cast<int>(presets_.size())
        && QUrl(QString::fromStdString(presets_[static_cast<std::size_t>(row)].uri)).isLocalFile());
}

bool ZVOAUViewController::savePresetIn(const std::string& label, const std::string& folder, const char* domain)
{
    if (instances_.empty() || label.empty() || folder.empty())
        return false;
    try {
        // The first instance speaks for all, since they play the same plug-in with the same
        // values. The label is passed on unchanged and only the folder name is made safe: "Warm
        // Pad" goes to Warm_Pad.preset.lv2.
        instances_.front()->savePreset(label, folder + "/" + safeBundleName(label));
    } catch (const tsl::LV2Error&) {
        // A failed save leaves the chosen preset, the lists and the project's state as they were.
        return false;
    }
    // Must be set before refreshPresets, which takes the popup's title from it.
    chosenPreset_ = std::string(domain) + "/" + listedLabel(label);
    refreshPresets();
    markProjectChanged();
    return true;
}

bool ZVOAUViewController::saveUserPreset(const std::string& label)
{
    return savePresetIn(label, userPresetFolder(), "user");
}

// Without a writable shared folder the path is empty and savePresetIn returns false.
bool ZVOAUViewController::saveLocalPreset(const std::string& label)
{
    return savePresetIn(label, localPresetFolder(), "local");
}

// Rebuilds presets_, the popup and the drawer's list together, so that their rows keep matching.
// The chosen preset is kept even if it is no longer offered.
void ZVOAUViewController::refreshPresets()
{
    presets_.clear();
    if (!instances_.empty()) {
        // The closing slash keeps a sibling such as ~/.lv2-old from counting as the user's folder.
        const std::string userPrefix = "file://" + userPresetFolder() + "/";
        const std::string local = localPresetFolder();
        // An empty prefix would match every URI, so it is tested for before use below.
        const std::string localPrefix = local.empty() ? std::string() : "file://" + local + "/";
        for (const tsl::LV2Preset& preset : instances_.front()->presets()) {
            // rfind with position 0 is a "starts with" test. A URI under neither folder, file or
            // not, counts as the plug-in's own.
            const char* domain = preset.uri.rfind(userPrefix, 0) == 0           ? "user/"
                : !localPrefix.empty() && preset.uri.rfind(localPrefix, 0) == 0 ? "local/"
                                                                                : "factory/";
            presets_.push_back({domain + listedLabel(preset.label), preset.uri});
        }
    }
    presetsMenu_->clear();
    // The popup's first item is a title, not an offer: "user/Warm" shows as "Warm". Popup item n
    // is therefore presets_[n - 1], while drawer row n is presets_[n].
    presetsMenu_->addItem(chosenPreset_.empty()
                              ? QString::fromLatin1(kUntitledPreset)
                              : QString::fromStdString(chosenPreset_.substr(chosenPreset_.find('/') + 1)));
    presetsList_->clear();
    for (const Offered& offered : presets_) {
        presetsMenu_->addItem(QString::fromStdString(offered.text));
        presetsList_->addItem(QString::fromStdString(offered.text));
    }
    // Without presets there is nothing to show or save into a list.
    showHidePresets_->setEnabled(!instances_.empty());
    // Goes through the setter so that the window's size and the action's text follow.
    if (instances_.empty() && drawerVisible_)
        setAUPresetsDrawerIsVisible(false);
    // Refilling the list can leave no row chosen, so the folder button is brought up to date here.
    drawerSelectionChanged();
}
