#pragma once
// The General page of the preferences window: what a tool does with its
// stopped device when it starts ("ModuleStartDeviceKey": 0 start it, 1
// leave it, 2 ask), and whether to look for updates at launch
// ("CheckForUpdatesAtLaunchKey", kept for the update checker). Each change
// is written to user defaults at once.

#include <QWidget>

class QCheckBox;
class QComboBox;

class ZEVOGeneralPrefsPage : public QWidget {
    Q_OBJECT
public:
    explicit ZEVOGeneralPrefsPage(QWidget* parent = nullptr);

    // Shows what the defaults hold now.
    void reload();

    QComboBox* startDevicePopup() const { return startDevice_; }
    QCheckBox* checkForUpdatesButton() const { return checkForUpdates_; }

private:
    QComboBox* startDevice_ = nullptr;
    QCheckBox* checkForUpdates_ = nullptr;
};
