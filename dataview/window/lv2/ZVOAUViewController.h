#pragma once
// The editor window of one LV2 plug-in: a generic view of its parameters
// (sliders, scale points as popups, toggles as check boxes, outputs as
// meters), sized by ZVOAUViewSizing; a toolbar with the view popup ("Generic
// View", the only view), the presets popup and the actions that save a
// preset and show the presets folder; presets are the plug-in's own
// (lilv's list) and the user's, saved into the user's LV2 folder (~/.lv2). Presets named by a project or a script are
// looked up in that list only, never opened as paths. Main thread.
//
// The signal generator keeps one for its LV2 generator (as its
// ZEVOAUViewHost) and one per slot of its effect chain. Each is a script
// element ("audioUnits" of its owner) whose elements are the plug-in's
// parameters (ZVOAUViewControllerScripting.cpp).

#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ZEVOAUGenerator.h"
#include "ZVOAUParameter.h"
#include "ZVOAUViewSizing.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolBar;

namespace tsl {
class LV2Instance;
}

class ZVOAUViewController : public QMainWindow,
                            public ZEVOAUViewHost,
                            public OVRAElement,
                            public tsl::ScriptPropertyOwner {
    Q_OBJECT
public:
    static constexpr const char* kGenericViewTitle = "Generic View";
    static constexpr const char* kUntitledPreset = "Untitled";
    static constexpr const char* kInvalidPresetMessage = "Invalid value for audio unit preset.";
    static constexpr const char* kUnavailablePresetMessage = "The desired audio unit preset is not available.";
    static constexpr const char* kToolbarIdentifier = "AU Window Toolbar Identifier";

    explicit ZVOAUViewController(QWidget* parent = nullptr);
    ~ZVOAUViewController() override;

    // "AUV-<process id>-<n>", n counting from 1 over the process.
    static std::string calculateNewUniqueID();
    // Also the window's title.
    void setName(const std::string& name) override;

    // Binds the window to the instances that play one plug-in (several for
    // a mono effect on two channels; values are set on all), or to none.
    void showCocoaViewForAU(std::vector<tsl::LV2Instance*> instances);
    void removeAUView() override;
    const std::vector<std::unique_ptr<ZVOAUParameter>>& parameters() const { return parameters_; }
    // The plug-in's author and name as the editor's manufacturer and
    // component; info is "<component> by <manufacturer>". Empty without a
    // plug-in.
    std::string manufacturer() const;
    std::string component() const;
    std::string info() const;

    // Shows `view` in the box and fits the window to it.
    void setAUCocoaView(QWidget* view, bool resizesWidth, bool resizesHeight);
    QWidget* auContainer() const { return box_; }
    QWidget* shownView() const { return view_; }
    const ZVOAUViewSizing& sizing() const { return sizing_; }
    QComboBox* viewMenu() const { return viewMenu_; }
    QComboBox* presetsMenu() const { return presetsMenu_; }

    // "domain/label" of the chosen preset, "None" while none is.
    std::string preset() const;
    // "domain/label" texts of the presets offered: "factory/…" for the
    // plug-in's own, "user/…" for those in the user's folder.
    std::vector<std::string> availablePresets() const;
    // Applies an offered preset; false with errorNumber/errorMessage set (-1708).
    bool setPreset(const std::string& value);
    // Saves the current settings as a user preset named `label` in a bundle
    // of a name made safe from it under ~/.lv2; false when it cannot.
    bool saveUserPreset(const std::string& label);
    // The same in the machine's LV2 folder; false where there is none that
    // can be written.
    bool saveLocalPreset(const std::string& label);
    // The machine's LV2 folder when it exists and can be written, else empty.
    static std::string localPresetFolder();

    // The presets drawer, on the window's right edge.
    void openAUPresetsDrawer();
    void closeAUPresetsDrawer();
    void toggleAUPresetsDrawer();
    bool auPresetsDrawerIsVisible() const { return drawerVisible_; }
    void setAUPresetsDrawerIsVisible(bool visible);
    QWidget* presetsDrawer() const { return drawer_; }
    QAction* showHidePresetsAction() const { return showHidePresets_; }
    // The save-preset sheet; OK saves under its name in the chosen location.
    void iaAUSavePresetAction();
    QDialog* savePresetSheet() const { return saveSheet_; }
    void saveAUPresetSheetOKAction();
    void saveAUPresetSheetCancelAction();
    // Reads the preset folders again.
    void iaAURefreshPresets();
    // Shows the folder of the preset chosen in the drawer.
    void iaAUShowPresetInFinder();
    QPushButton* showPresetInFinderButton() const { return showInFolder_; }
    int errorNumber() const { return errorNumber_; }
    const std::string& errorMessage() const { return errorMessage_; }
    // The user's LV2 folder, where presets are saved.
    static std::string userPresetFolder();

    // Told when the window closes.
    void setCloseHandler(std::function<void()> handler) { closed_ = std::move(handler); }

    std::string scriptingClassName() const override { return "audioUnit"; }
    const tsl::ScriptProperties& scriptProperties() const override { return properties_; }
    std::vector<tsl::ScriptableObject*> scriptingElements(const std::string& key) const override
    {
        return properties_.elements(key);
    }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeGenericView();
    void applyWindowSize();
    void buildPresetsDrawer();
    void buildSavePresetSheet();
    bool savePresetIn(const std::string& label, const std::string& folder, const char* domain);
    void refreshPresets();
    void drawerSelectionChanged();
    void updateMeters();
    bool fail(const char* message);
    void declareScriptProperties();

    std::vector<tsl::LV2Instance*> instances_;
    std::vector<std::unique_ptr<ZVOAUParameter>> parameters_;
    QToolBar* toolbar_ = nullptr;
    QComboBox* viewMenu_ = nullptr;
    QComboBox* presetsMenu_ = nullptr;
    QWidget* box_ = nullptr;
    QWidget* view_ = nullptr;
    QTimer* meterTimer_ = nullptr;
    ZVOAUViewSizing sizing_;
    struct Offered {
        std::string text; // domain/label
        std::string uri;
    };
    std::vector<Offered> presets_;
    QWidget* drawer_ = nullptr;
    QListWidget* presetsList_ = nullptr;
    QPushButton* showInFolder_ = nullptr;
    QAction* showHidePresets_ = nullptr;
    bool drawerVisible_ = false;
    QDialog* saveSheet_ = nullptr;
    QLineEdit* saveName_ = nullptr;
    QRadioButton* saveUser_ = nullptr;
    QRadioButton* saveLocal_ = nullptr;
    std::string chosenPreset_;
    int errorNumber_ = 0;
    std::string errorMessage_;
    std::function<void()> closed_;
    tsl::ScriptProperties properties_;
};
