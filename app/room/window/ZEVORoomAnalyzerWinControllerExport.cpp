// The window's side of the export: the accessory view of the application's
// save panel (parameters as CSV, MAT or text, or the response as an audio
// file) and the two entry points that write. The engine writes the files.

#include "ZEVORoomAnalyzerWinController.h"

#include "ZEVOPlugInHost.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVOSegmentedControl.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// The row order is the segment order of the format control. dataExportTypeChanged() labels segment
// i with entry i, and selectedFileType() lowercases that label into the file extension, so these
// strings are both what the user reads and what the file is called.
const char* const kParameterFormats[3] = {"CSV", "MAT", "TXT"};
const char* const kAudioFormats[3] = {"CAF", "AIF", "WAV"};

// Only the last path component is changed: "/a:b/x:1.csv" becomes "/a:b/x-1.csv". Folders keep
// their colons, because they must still name directories on disk.
std::string withoutColonsInName(const std::string& path)
{
    std::filesystem::path p(path);
    std::string name = p.filename().string();
    std::replace(name.begin(), name.end(), ':', '-');
    return (p.parent_path() / name).string();
}

} // namespace

QWidget* ZEVORoomAnalyzerWinController::buildAccessoryView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* row = new QHBoxLayout;
    dataTypeSegControl_ = new ZEVOSegmentedControl(view);
    dataTypeSegControl_->setSegmentCount(2);
    // This label is left untranslated on purpose: dataExportTypeChanged() compares the selected
    // label with the same literal to tell the two data types apart.
    dataTypeSegControl_->setLabel(QStringLiteral("Parameters"), 0);
    dataTypeSegControl_->setLabel(tr("Impulse Response"), 1);
    dataTypeSegControl_->setSelectedSegment(0);
    fileFormatSegControl_ = new ZEVOSegmentedControl(view);
    fileFormatSegControl_->setSegmentCount(3);
    fileFormatSegControl_->setSelectedSegment(0);
    row->addWidget(new QLabel(tr("Export:"), view));
    row->addWidget(dataTypeSegControl_);
    row->addWidget(new QLabel(tr("Format:"), view));
    row->addWidget(fileFormatSegControl_);
    layout->addLayout(row);
    // Off unless asked for: the raw response can be long.
    includeRawIRDataButton_ = new QCheckBox(tr("Include the raw impulse response"), view);
    layout->addWidget(includeRawIRDataButton_);
    savePanelAccessoryView_ = view;
    // Called by hand because the signals are connected only below. It gives the format segments
    // their first labels, without which selectedFileType() would have nothing to read.
    dataExportTypeChanged();
    connect(dataTypeSegControl_, &ZEVOSegmentedControl::segmentSelected, this, [this] { dataExportTypeChanged(); });
    connect(fileFormatSegControl_, &ZEVOSegmentedControl::segmentSelected, this, [this] { dataExportFormatChanged(); });
    // The view has no parent here, so the window deletes it when it goes itself. With the view as
    // context object, the connection ends if the view is destroyed first, and it is not deleted
    // twice.
    connect(this, &QObject::destroyed, view, [view] { delete view; });
    return view;
}

// The selected format index survives a change of type, so CSV (0) turns into CAF and TXT (2) into
// WAV. The name filter is refreshed last, once the labels hold the new extensions.
void ZEVORoomAnalyzerWinController::dataExportTypeChanged()
{
    const bool parameters =
        dataTypeSegControl_->labelForSegment(dataTypeSegControl_->selectedSegment()) == QLatin1String("Parameters");
    const char* const* labels = parameters ? kParameterFormats : kAudioFormats;
    for (int i = 0; i < 3; ++i)
        fileFormatSegControl_->setLabel(QString::fromLatin1(labels[i]), i);
    includeRawIRDataButton_->setVisible(parameters);
    dataExportFormatChanged();
}

std::string ZEVORoomAnalyzerWinController::selectedFileType() const
{
    return fileFormatSegControl_->labelForSegment(fileFormatSegControl_->selectedSegment()).toLower().toStdString();
}

void ZEVORoomAnalyzerWinController::dataExportFormatChanged()
{
    if (savePanel_)
        savePanel_->setNameFilter(QStringLiteral("*.") + QString::fromStdString(selectedFileType()));
}

void ZEVORoomAnalyzerWinController::exportData(QObject*)
{
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->exportDataFromModule(this);
}

// A new panel does not know the current choice yet, so the labels and the name filter are applied
// again. Null detaches the panel, and later format changes then touch no filter.
void ZEVORoomAnalyzerWinController::setSavePanel(QFileDialog* panel)
{
    savePanel_ = panel;
    if (panel)
        dataExportTypeChanged();
}

QWidget* ZEVORoomAnalyzerWinController::savePanelAccessoryView() { return savePanelAccessoryView_; }

// Both export entry points end here, so the check box and the colon rule apply to each. It needs
// the accessory view to have been built, since the check box is read at the moment of writing.
bool ZEVORoomAnalyzerWinController::exportDataToFile(const std::string& path)
{
    roomAnalyzer_->setIncludeRawIRInDataExport(includeRawIRDataButton_->isChecked());
    return roomAnalyzer_->writeDataToFile(withoutColonsInName(path));
}

bool ZEVORoomAnalyzerWinController::exportDataToDirectory(const std::string& path)
{
    return exportInto(path, selectedFileType());
}

// The folder is joined with a fixed base name: "/tmp/out" and "mat" give
// "/tmp/out/RoomAnalyzer.mat".
bool ZEVORoomAnalyzerWinController::exportInto(const std::string& folder, const std::string& type)
{
    return exportDataToFile((std::filesystem::path(folder) / ("RoomAnalyzer." + type)).string());
}
