// Renders each window of the application to a PNG file in the folder given:
//   tessaline-screenshots OUTPUT-FOLDER
// on the loopback device only, with user defaults in memory: the start
// window, the project window, the device set-up window with a computed
// channel and its window, the device and channel calibration windows, the
// FFT analyzer measuring a 1 kHz sine
// played on the loopback's first output and heard on its first input, the
// other tools each in a scene of its own (every page of the analyzers'
// drawers, the signals drawer, the dual FFT's coherence, impulse response
// and excitation options), every further tool the tool
// folders make (test tools too) as it opens, the tool window's View menu and
// toolbar customise dialog, the export panel, the save prompt and the
// General and Display pages of the Preferences window with each tool's page.
// Each window's readability problems (see ReadabilityCheck) are printed; the
// exit status counts the windows that have any.

#include "ReadabilityCheck.h"
#include "TessalineTools.h"
#include "WhenDialogOpens.h"

#include "AudioFileWriter.h"
#include "LV2Instance.h"
#include "LV2World.h"
#include "LoopbackOnlyProcess.h"
#include "UIStrings.h"
#include "UserDefaults.h"
#include "ZEVOApplicationDelegate.h"
#include "ZEVOCapturedChannelOutline.h"
#include "ZEVOChannelCalibrationWinController.h"
#include "ZEVOCustomChannelConfigurationController.h"
#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODataViewWinController.h"
#include "ZEVODeviceCalibrationWindowController.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindow.h"
#include "ZEVODocumentCenterWinController.h"
#include "ZEVOMessageBoxPresenter.h"
#include "ZEVOPlugIn.h"
#include "ZEVOPreferencesWindowController.h"
#include "ZEVOProjectWindow.h"
#include "ZEVORoomAnalyzerWinController.h"
#include "ZEVOSineGenerator.h"
#include "ZEVOSystemActivity.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOToolbarCustomizeDialog.h"
#include "ZVOAUViewController.h"
#include "ZVOPreferencesPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

int gUnreadable = 0;

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window as it is on the screen, and what of it cannot be read.
void shoot(QWidget* window, const QString& folder, const char* name)
{
    const std::vector<std::string> problems = tsl::test::readabilityProblemsWhenShown(window);
    const QString file = QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png"));
    const bool saved = window->grab().save(file);
    std::printf("%s: %s, %zu readability problem%s\n", name, saved ? qPrintable(file) : "NOT SAVED", problems.size(),
                problems.size() == 1 ? "" : "s");
    for (const std::string& problem : problems)
        std::printf("  %s\n", problem.c_str());
    gUnreadable += problems.empty() && saved ? 0 : 1;
}

// Chooses an item of a pop-up of the window as a user does.
void choose(QWidget* window, const char* popup, const QString& item)
{
    auto* box = window->findChild<QComboBox*>(QLatin1String(popup));
    const int index = box ? box->findText(item) : -1;
    if (index < 0) {
        std::fprintf(stderr, "tessaline-screenshots: no item %s in %s\n", qPrintable(item), popup);
        return;
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Picks an item of a pop-up cell of a tool's control table; the table
// models name their columns under Qt::UserRole and list a cell's menu
// under the role after it.
void chooseInTable(QWidget* window, const char* table, const char* column, int row, const QString& item)
{
    auto* view = window->findChild<QTableView*>(QLatin1String(table));
    QAbstractItemModel* model = view ? view->model() : nullptr;
    for (int c = 0; model && c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString() != QLatin1String(column))
            continue;
        const QModelIndex cell = model->index(row, c);
        const int index = cell.data(Qt::UserRole + 1).toStringList().indexOf(item);
        if (index >= 0 && model->setData(cell, index, Qt::EditRole))
            return;
    }
    std::fprintf(stderr, "tessaline-screenshots: no item %s in %s of %s\n", qPrintable(item), column, table);
}

QWidget* lastTool(ZEVOApplicationDelegate& delegate, const std::string& kind)
{
    const auto* tools = delegate.registry().getModuleArrayForPlugIn(kind);
    return tools && !tools->empty() ? dynamic_cast<QWidget*>(tools->back()) : nullptr;
}

// The tools shot in scenes of their own below, under their own file names.
constexpr const char* kToolsWithScenes[] = {"FFT Analyzer",      "Sound Level Meter", "Octave Band Analyzer",
                                            "Dual FFT Analyzer", "Signal Generator",  "Spectrogram"};

bool hasScene(const std::string& kind)
{
    return std::find(std::begin(kToolsWithScenes), std::end(kToolsWithScenes), kind) != std::end(kToolsWithScenes);
}

// "Test Scope" is shot as "test-scope".
std::string fileNameOf(const std::string& kind)
{
    std::string name;
    for (const char c : kind)
        name += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Shoots pages 1, 2, ... of a tool's drawer, each under `name-<page>`,
// and goes back to the first.
void shootDrawerPages(QWidget* window, const QString& folder, const std::string& name,
                      const std::vector<std::string>& pageNames)
{
    auto* pages = window->findChild<QTabWidget*>(QStringLiteral("controlsDrawerPages"));
    if (!pages || pages->count() != static_cast<int>(pageNames.size()) + 1) {
        std::fprintf(stderr, "tessaline-screenshots: %s has not the drawer pages listed\n", name.c_str());
        ++gUnreadable;
        return;
    }
    for (std::size_t page = 0; page < pageNames.size(); ++page) {
        pages->setCurrentIndex(static_cast<int>(page) + 1);
        const std::string shot = name + "-" + pageNames[page];
        shoot(window, folder, shot.c_str());
    }
    pages->setCurrentIndex(0);
}

} // namespace

int main(int argc, char* argv[])
{
    tsl::test::useLoopbackOnlyProcess();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaline-screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tessaline-screenshots: cannot make %s\n", argv[1]);
        return 2;
    }

    ZEVOLaunchOptions options;
    options.activity = std::make_unique<ZEVOSystemActivity>(QDBusConnection(QStringLiteral("no bus")));
    options.installSignalHandlers = false;
    // The product's plug-in folders, then those of the tools only tests load.
    for (const tsl::build::BuiltTool& tool : tsl::build::kBuiltTools) {
        const std::string folder = std::string(tool.plugIn).substr(0, std::string(tool.plugIn).rfind('/'));
        if (tool.testTool
            && std::find(options.plugInFolders.begin(), options.plugInFolders.end(), folder)
                == options.plugInFolders.end())
            options.plugInFolders.push_back(folder);
    }
    options.deviceWindowFactory = [](ZEVODeviceSetupWindowController& controller) {
        return std::make_unique<ZEVODeviceSetupWindow>(controller);
    };
    tsl::UserDefaults::standard().setInteger(2, "OpenRecentProjectKey");
    ZEVOApplicationDelegate delegate(std::move(options));
    delegate.applicationWillFinishLaunching();
    shoot(&delegate.startWindow(), folder, "start-window");

    delegate.newProject(delegate.startWindow().createProjectButton());
    if (!delegate.createModule("FFT Analyzer")) {
        std::fprintf(stderr, "tessaline-screenshots: the FFT Analyzer plug-in did not load\n");
        return 1;
    }
    shoot(&delegate.projectWindow(), folder, "project-window");
    // The project toolbar's customise dialog, the toolbar switched to the
    // small size from it, and the tray icon's menu.
    whenDialogOpens<ZEVOToolbarCustomizeDialog>([&](ZEVOToolbarCustomizeDialog* dialog) {
        dialog->smallSizeBox()->setChecked(true);
        settle(100);
        shoot(dialog, folder, "project-toolbar-customize-dialog");
        shoot(&delegate.projectWindow(), folder, "project-window-small-toolbar");
        dialog->smallSizeBox()->setChecked(false);
        dialog->reject();
    });
    delegate.projectWindow().runToolbarCustomizationPalette();
    QMenu* dockMenu = delegate.applicationDockMenu();
    dockMenu->popup(delegate.projectWindow().mapToGlobal(QPoint(60, 60)));
    settle(200);
    shoot(dockMenu, folder, "tray-menu");
    dockMenu->close();
    if (ZEVODeviceWindow* devicesWindow = delegate.deviceWindow()) {
        shoot(devicesWindow->widget(), folder, "device-setup");
        auto* setup = static_cast<ZEVODeviceSetupWindow*>(devicesWindow->widget());
        setup->calibrateDeviceSensitivity(nullptr);
        shoot(&setup->deviceCalibrationWindow(), folder, "device-calibration");
        setup->deviceCalibrationWindow().close();
        if (ZEVODeviceChannelSetup* device = setup->selectedDevice()) {
            if (!device->inputChannels().empty()) {
                setup->CalibrateChannelSensitivity(device->inputChannels().front());
                shoot(&setup->channelCalibrationWindow(), folder, "channel-calibration");
                setup->channelCalibrationWindow().close();
            }
            // A computed channel in the table and its window.
            if (ZEVOCustomDeviceChannel* computed = device->addCustomDeviceChannel()) {
                setup->reloadAllChannelData();
                shoot(devicesWindow->widget(), folder, "device-setup-computed-channel");
                setup->editInputChannel(computed);
                settle(200);
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* window = dynamic_cast<ZEVOCustomChannelConfigurationController*>(top);
                        window && window->isVisible()) {
                        shoot(window, folder, "computed-channel");
                        window->close();
                    }
                device->removeCustomDeviceChannel(computed);
                setup->reloadAllChannelData();
            }
        }
        devicesWindow->widget()->hide();
    }

    // A 1 kHz sine at half of full scale, played on output 1 and back on
    // input 1, which the new analyzer listens to.
    std::vector<ZEVODeviceChannelSetup*> devices = delegate.devices();
    auto* fft = dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, "FFT Analyzer"));
    if (devices.empty() || !fft) {
        std::fprintf(stderr, "tessaline-screenshots: no loopback device or no analyzer\n");
        return 1;
    }
    ZEVODeviceChannelSetup* loop = devices.front();
    ZEVOSineGenerator sine(1000.0, 0.5, 1.0 / loop->nominalSampleRate());
    ZEVODeviceChannel* output = loop->getChannelAtIndex(0, false);
    output->addDataSource(&sine);
    // A Hann window and 10 dB a division, fixed, show the tone and the noise
    // floor.
    choose(fft, "windowingPopup", QStringLiteral("Hann"));
    chooseInTable(fft, "displayControlsTableView", "AutoScale", 0, QStringLiteral("Off"));
    chooseInTable(fft, "displayControlsTableView", "Vert Scale", 0, QStringLiteral("10.0"));
    // Cursor 1 with two harmonics, for the read-out's cursor lines.
    if (auto* cursor = fft->findChild<QCheckBox*>(QStringLiteral("enableCursor1Checkbox")))
        cursor->click();
    choose(fft, "harmonicCursorPopup", QStringLiteral("2"));
    // It tracks the tone's peak: the read-out reads the tone and its
    // harmonics.
    if (auto* peak = fft->findChild<QComboBox*>(QStringLiteral("peakTrackPopup1")); peak && peak->count() > 1) {
        peak->setCurrentIndex(1);
        emit peak->activated(1);
    }
    fft->toggleAnalyzer(fft->runAnalyzerToolbarItem());
    settle(2000);
    shoot(fft, folder, "fft-analyzer");
    // Each further page of the drawer: channels, triggers, display table.
    shootDrawerPages(fft, folder, "fft-analyzer", {"channels", "triggers", "display-table"});
    // The signals drawer beside the plot.
    fft->setDataDrawerIsVisible(true);
    shoot(fft, folder, "fft-analyzer-signals-drawer");
    fft->setDataDrawerIsVisible(false);
    // A capture of the tone, shown from the signals drawer's captured-data
    // outline beside the stopped live trace.
    fft->captureCurrentData(fft);
    fft->toggleAnalyzer(fft->runAnalyzerToolbarItem());
    fft->projectOutlineChanged();
    if (ZEVOCapturedChannelOutline* captured = fft->capturedChannelOutline();
        captured && fft->numberOfCapturedDataStores() > 0) {
        captured->expandAll();
        // Its box in the Select column shows it, as a click would.
        captured->model()->setData(captured->dataSource().indexForChannel(fft->capturedDataStoreAtIndex(0)),
                                   Qt::Checked, Qt::CheckStateRole);
        fft->setDataDrawerIsVisible(true);
        settle(500);
        shoot(fft, folder, "fft-analyzer-captured");
        fft->setDataDrawerIsVisible(false);
    }

    fft->openInfoSetupButton()->setChecked(true);
    settle(200);
    shoot(fft->infoSetupWindowController().infoSetupWindow(), folder, "readout-options");
    fft->openInfoSetupButton()->setChecked(false);

    // The spectrogram of the same tone over two seconds, in a flat-top
    // window, drawn on a range of -120 to 0 dB.
    if (delegate.createModule("Spectrogram")) {
        if (auto* spectrogram = dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, "Spectrogram"))) {
            choose(spectrogram, "windowingPopup", QStringLiteral("Flat Top"));
            if (auto* floor = spectrogram->findChild<QLineEdit*>(QStringLiteral("floorValueTextField"))) {
                floor->setText(QStringLiteral("-120"));
                emit floor->editingFinished();
            }
            spectrogram->toggleAnalyzer(spectrogram->runAnalyzerToolbarItem());
            settle(2000);
            shoot(spectrogram, folder, "spectrogram");
            spectrogram->toggleAnalyzer(spectrogram->runAnalyzerToolbarItem());
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Spectrogram plug-in did not load\n");
        ++gUnreadable;
    }

    // The LV2 editor's generic view of the test bundle's gain effect.
    {
        tsl::LV2World world(TESSALINE_TEST_LV2_DIR);
        if (std::unique_ptr<tsl::LV2Instance> gain = world.instantiate("urn:tessaline:test:gain", 48000, 512)) {
            ZVOAUViewController editor;
            editor.showCocoaViewForAU({gain.get()});
            editor.show();
            settle(300);
            shoot(&editor, folder, "lv2-editor");
        } else {
            std::fprintf(stderr, "tessaline-screenshots: the test LV2 bundle did not load\n");
        }
    }

    // The sound level meter measuring the same tone.
    if (delegate.createModule("Sound Level Meter")) {
        if (auto* meter = dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, "Sound Level Meter"))) {
            meter->toggleAnalyzer(meter->runAnalyzerToolbarItem());
            settle(1500);
            shoot(meter, folder, "sound-level-meter");
            meter->toggleAnalyzer(meter->runAnalyzerToolbarItem());
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Sound Level Meter plug-in did not load\n");
    }
    // The noise dosimeter, built in, on the same tone.
    if (delegate.createModule("Noise Dosimeter")) {
        if (auto* dosimeter = dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, "Noise Dosimeter"))) {
            dosimeter->toggleAnalyzer(dosimeter->runAnalyzerToolbarItem());
            settle(1500);
            shoot(dosimeter, folder, "noise-dosimeter");
            dosimeter->toggleAnalyzer(dosimeter->runAnalyzerToolbarItem());
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Noise Dosimeter did not open\n");
        ++gUnreadable;
    }
    // The octave-band analyzer on the same tone, third octaves, cursor 1 on
    // the tone's band.
    if (delegate.createModule("Octave Band Analyzer")) {
        if (auto* rta = dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, "Octave Band Analyzer"))) {
            if (auto* third = rta->findChild<QRadioButton*>(QStringLiteral("thirdOctaveButton")))
                third->click();
            for (const char* name : {"enableCursor1Checkbox", "autoscaleButton"})
                if (auto* box = rta->findChild<QCheckBox*>(QString::fromLatin1(name)))
                    box->click();
            rta->toggleAnalyzer(rta->runAnalyzerToolbarItem());
            settle(2500);
            shoot(rta, folder, "octave-band-analyzer");
            rta->toggleAnalyzer(rta->runAnalyzerToolbarItem());
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Octave Band Analyzer plug-in did not load\n");
    }
    // The dual FFT analyzer's options, its measurement tables, display and
    // triggers, its coherence and impulse response as they open, the
    // impulse-response window's edges and the excitation's options window.
    tsl::UserDefaults::standard().setInteger(1, "ShowAdvancedExcitationOptions");
    if (delegate.createModule("Dual FFT Analyzer")) {
        if (auto* dual = dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, "Dual FFT Analyzer"))) {
            settle(300);
            shoot(dual, folder, "dual-fft-analyzer");
            shootDrawerPages(dual, folder, "dual-fft-analyzer", {"tables", "display", "triggers"});
            dual->toggleAnalyzer(dual->runAnalyzerToolbarItem());
            settle(1500);
            dual->toggleAnalyzer(dual->runAnalyzerToolbarItem());
            choose(dual, "functionPopup", QStringLiteral("Coherence"));
            settle(300);
            shoot(dual, folder, "dual-fft-coherence");
            choose(dual, "functionPopup", QStringLiteral("Impulse Response (H1)"));
            choose(dual, "IRWindowingPopup", QStringLiteral("Hann"));
            settle(300);
            shoot(dual, folder, "dual-fft-impulse-response");
            choose(dual, "IRWindowingPopup", QStringLiteral("None"));
            choose(dual, "functionPopup", QStringLiteral("Transfer Function H1 (Magnitude)"));
            if (auto* options = dual->findChild<QPushButton*>(QStringLiteral("excitationOptionsButton"));
                options && options->isVisible()) {
                const QWidgetList before = QApplication::topLevelWidgets();
                options->click();
                settle(300);
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top->isVisible() && !before.contains(top) && top != dual) {
                        shoot(top, folder, "dual-fft-excitation-options");
                        top->close();
                    }
                if (options->isCheckable() && options->isChecked())
                    options->click();
            } else {
                std::fprintf(stderr, "tessaline-screenshots: no excitation options button\n");
                ++gUnreadable;
            }
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Dual FFT Analyzer plug-in did not load\n");
    }
    output->removeDataSource(&sine);

    if (delegate.createModule("Signal Generator")) {
        if (auto* generator = dynamic_cast<QWidget*>(lastTool(delegate, "Signal Generator"))) {
            settle(300);
            shoot(generator, folder, "signal-generator");
            // Each page of its generator controls, in the opened panel.
            auto* window = dynamic_cast<ZEVODataViewWinController*>(generator);
            auto* pages = generator->findChild<QTabWidget*>(QStringLiteral("generatorControlTabs"));
            if (window && pages) {
                window->openControlsDrawer();
                for (int page = 0; page < pages->count(); ++page) {
                    pages->setCurrentIndex(page);
                    settle(200);
                    const std::string name = "signal-generator-controls-" + std::to_string(page + 1);
                    shoot(generator, folder, name.c_str());
                }
            }
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Signal Generator plug-in did not load\n");
        return 1;
    }

    // The room analyzer with a decaying noise read from a file, its cursors
    // on the squared response and its regression line drawn.
    if (delegate.createModule("Room Analyzer")) {
        if (auto* room = dynamic_cast<ZEVORoomAnalyzerWinController*>(lastTool(delegate, "Room Analyzer"))) {
            const QString file = folder + QStringLiteral("/room-analyzer-decay.wav");
            {
                const double rate = 48000.0;
                std::vector<float> x(static_cast<std::size_t>(1.5 * rate));
                std::mt19937 noise(7);
                std::normal_distribution<float> gauss(0.0f, 0.3f);
                for (std::size_t i = 0; i < x.size(); ++i)
                    x[i] = gauss(noise) * static_cast<float>(std::exp(-6.9078 * double(i) / rate / 0.6));
                tsl::AudioFileWriter writer(file.toStdString(),
                                            {tsl::AudioFileType::WAVE, tsl::AudioSampleFormat::Float32, rate, 1});
                writer.write(x.data(), static_cast<std::int64_t>(x.size()));
            }
            room->showWindow(nullptr);
            room->selectSource(2);
            room->loadIRFromAudioFile(file.toStdString());
            QFile::remove(file);
            room->setRegressionLineIndex(2);
            room->setCursorIndex(0, 2400);
            settle(300);
            shoot(room, folder, "room-analyzer");
            room->setDisplayFunction("Parameters");
            settle(200);
            shoot(room, folder, "room-analyzer-parameters");
        }
    } else {
        std::fprintf(stderr, "tessaline-screenshots: the Room Analyzer did not open\n");
        ++gUnreadable;
    }

    // Every other tool, as it opens and after a second of running.
    for (const tsl::build::BuiltTool& tool : tsl::build::kBuiltTools) {
        if (hasScene(tool.kind))
            continue;
        auto* window = delegate.createModule(tool.kind)
            ? dynamic_cast<ZEVODataViewWinController*>(lastTool(delegate, tool.kind))
            : nullptr;
        if (!window) {
            std::fprintf(stderr, "tessaline-screenshots: the %s plug-in did not load\n", tool.kind);
            ++gUnreadable;
            continue;
        }
        window->toggleAnalyzer(window->runAnalyzerToolbarItem());
        settle(1000);
        shoot(window, folder, fileNameOf(tool.kind).c_str());
        window->toggleAnalyzer(window->runAnalyzerToolbarItem());
    }

    // The tool window's View menu, open, and its toolbar's customise dialog.
    for (QAction* item : fft->menuBar()->actions()) {
        if (item->menu() && item->text().remove(QLatin1Char('&')) == QLatin1String("View")) {
            item->menu()->popup(fft->mapToGlobal(QPoint(40, 30)));
            settle(200);
            shoot(item->menu(), folder, "tool-view-menu");
            item->menu()->close();
        }
    }
    whenDialogOpens<ZEVOToolbarCustomizeDialog>([&](ZEVOToolbarCustomizeDialog* dialog) {
        shoot(dialog, folder, "toolbar-customize-dialog");
        dialog->reject();
    });
    fft->runToolbarCustomizationPalette();
    // The analyzer's page of the preferences, as the registry made it.
    whenDialogOpens<QFileDialog>([&](QFileDialog* dialog) {
        shoot(dialog, folder, "export-panel");
        dialog->reject();
    });
    ZEVOExportPanel panel;
    panel.title = "Export Data";
    panel.message = "Name the folder in which to save the data files.";
    panel.fileName = "FFT Analyzer";
    panel.window = &delegate.projectWindow();
    ZEVOMessageBoxPresenter().runExportPanel(panel);

    whenDialogOpens<QMessageBox>([&](QMessageBox* box) {
        shoot(box, folder, "save-prompt");
        box->reject();
    });
    ZEVOAlert alert;
    alert.title = tsl::uiString("ProjectNotSaved");
    alert.message = tsl::uiString("PromptToSaveProject");
    alert.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
    ZEVOMessageBoxPresenter().runAlert(alert);

    ZEVOPreferencesWindowController& preferences = delegate.preferencesWindow();
    // Each shot shows its page, not the resize on the way to it.
    preferences.setPageSwitchDuration(0);
    preferences.showGeneralPrefs();
    shoot(&preferences, folder, "preferences-general");
    delegate.openPreferencesWindowWithDisplay();
    shoot(&preferences, folder, "preferences-display");
    // A tool's page lives in the window's stack: shot there, as users see it.
    for (std::size_t k = 0; k < delegate.registry().kindCount(); ++k) {
        const ZEVOToolKind& kind = delegate.registry().kind(k);
        const std::string shot = kind.name == "FFT Analyzer" ? "fft-preferences"
            : kind.name == "Dual FFT Analyzer"               ? "dual-fft-preferences"
            : kind.name == "Octave Band Analyzer"            ? "octave-preferences"
                                                             : fileNameOf(kind.name) + "-preferences";
        if (kind.preferencesPane && preferences.showPrefsPane(kind.preferencesPane->identifier()))
            shoot(&preferences, folder, shot.c_str());
    }
    preferences.close();

    delegate.setProjectNeedsSave(false);
    return gUnreadable;
}
