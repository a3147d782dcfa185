// Where the impulse response comes from: a dual FFT channel's H1 impulse
// response, an oscilloscope store's samples, or one channel of an audio
// file (at most its first 16 s). Taking a source copies it into the engine,
// filters the bands and selects the whole response.

#include "ZEVORoomAnalyzerWinController.h"

#include "AudioFileReader.h"
#include "ZEVOCapturedDataOutlineViewDataSource.h"
#include "ZEVODataChannel.h"
#include "ZEVODualFFTDataChannel.h"
#include "ZEVOExtAudioFile.h"
#include "ZEVOPlotView.h"
#include "ZEVORoomAnalyzer.h"
#include "ZEVOSegmentedControl.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeView>

#include <algorithm>
#include <filesystem>

namespace {

// The limit is in seconds, so the number of frames depends on the file's rate: 705600 at 44100 Hz,
// 768000 at 48000 Hz.
constexpr double kLongestResponseSeconds = 16.0;
constexpr const char* kNoFileLoaded = "No File Loaded";

} // namespace

// Both remembered items count, even the one whose source is not selected now. Null is ruled out
// first, or it would match a source that has never been set.
long ZEVORoomAnalyzerWinController::isDataSourceInUse(const OVRAElement* item) const
{
    return item && (item == oscopeItem_ || item == dfftItem_) ? 1 : 0;
}

std::string ZEVORoomAnalyzerWinController::impulseResponseName() const
{
    return impulseResponseNameTextField_ ? impulseResponseNameTextField_->text().toStdString() : std::string();
}

// Switches the controls and takes the source remembered for that segment. The setting is written
// before takeItem(), which uses it to decide how to read the item. If nothing is remembered, the
// response in the engine stays as it was.
void ZEVORoomAnalyzerWinController::selectSource(int segment)
{
    if (segment < 0 || segment > 2)
        return;
    sourceControl_->setSelectedSegment(segment);
    sourceTabs_->setCurrentIndex(segment);
    settings_.sourceSelection = segment;
    if (segment == 1 && oscopeItem_)
        takeItem(oscopeItem_);
    else if (segment == 2 && !settings_.audioFilePath.empty())
        loadIRFromAudioFile(settings_.audioFilePath);
    else if (segment == 0 && dfftItem_)
        takeItem(dfftItem_);
}

// Finds the saved channel again by its tool's name and its own identity. Audio files are left out,
// as they are found by path. If no store matches, the identity is kept, so a later call can
// succeed once the tool is there.
void ZEVORoomAnalyzerWinController::restoreSourceByIdentity()
{
    if (restoredSourceID_.empty() || settings_.sourceSelection > 1)
        return;
    const bool dfft = settings_.sourceSelection == 0;
    const ZEVOCapturedDataOutlineViewDataSource* source = (dfft ? dfftDataSource_ : oscopeDataSource_).get();
    for (std::size_t t = 0; source && t < source->count(); ++t) {
        ZEVOPlugIn* tool = source->objectAtIndex(t);
        if (!tool || tool->moduleName() != restoredSourceWindow_)
            continue;
        for (unsigned s = 0; s < tool->numberOfCapturedDataStores(); ++s) {
            OVRAElement* item = tool->capturedDataStoreAtIndex(s);
            if (item && item->uniqueID() == restoredSourceID_) {
                // Cleared on success so that later calls return at once and do not replace a
                // source the user has picked since.
                restoredSourceID_.clear();
                (dfft ? dfftItem_ : oscopeItem_) = item;
                takeItem(item);
                return;
            }
        }
    }
}

void ZEVORoomAnalyzerWinController::updateDataSourceSelectionWithItem(OVRAElement* item)
{
    if (item)
        takeItem(item);
}

// Copies the item into the engine according to the selected source. An item of the wrong type
// returns before the store or the remembered pointer is touched, so the previous response stays
// whole.
void ZEVORoomAnalyzerWinController::takeItem(OVRAElement* item)
{
    ZEVORoomImpulseResponse& response = roomAnalyzer_->roomResponse();
    ZEVODataStore& store = response.responseData();
    if (settings_.sourceSelection == 0) {
        auto* channel = dynamic_cast<ZEVODualFFTDataChannel*>(item);
        if (!channel)
            return;
        dfftItem_ = item;
        const std::uint32_t n = channel->dataBufferLength();
        // The store is sized in bytes and zeroed before the channel writes into it: 1024 samples
        // need 4096 bytes. fillBuffer() is given only a pointer, so the room must be there
        // beforehand.
        store.dsData().assign(std::size_t(n) * sizeof(float), std::byte {0});
        channel->fillBuffer(store.samples(), 10);
        response.setNominalSampleRate(channel->channelSampleRate());
        // A transfer function carries measured over reference units; "Pa" and "V" give "Pa/V".
        response.setUnitLabel(channel->channelUnitLabel() + "/" + channel->refChannelUnitLabel());
        impulseResponseNameTextField_->setText(QString::fromStdString(channel->name()));
    } else if (settings_.sourceSelection == 1) {
        auto* channel = dynamic_cast<ZEVODataChannel*>(item);
        if (!channel)
            return;
        oscopeItem_ = item;
        // One block, even from a channel that goes on running.
        const std::vector<float> samples = channel->yDataValues();
        store.setSamples(samples.data(), samples.size());
        response.setNominalSampleRate(channel->channelSampleRate());
        response.setUnitLabel(channel->channelUnitLabel());
        impulseResponseNameTextField_->setText(QString::fromStdString(channel->label()));
    } else {
        return;
    }
    responseChanged();
}

// Needs loadedAudioFile_ to be set and the channel pop-up to be filled for that file, as the
// channel is read from there. It can run again on the same file when only the channel changes.
void ZEVORoomAnalyzerWinController::takeAudioFile()
{
    ZEVOExtAudioFile& file = *loadedAudioFile_;
    std::int64_t n = file.fileSampleLength();
    const double longest = file.fileSampleRate() * kLongestResponseSeconds;
    if (static_cast<double>(n) > longest)
        n = static_cast<std::int64_t>(longest);
    // Together with the cap above this keeps the length between zero and the longest response, so
    // a negative length cannot turn into a huge size in the cast below.
    n = std::max<std::int64_t>(0, n);
    ZEVORoomImpulseResponse& response = roomAnalyzer_->roomResponse();
    ZEVODataStore& store = response.responseData();
    store.dsData().assign(static_cast<std::size_t>(n) * sizeof(float), std::byte {0});
    std::int64_t c = std::min<std::int64_t>(audioFileChannelPopUp_->currentIndex(), file.fileChannelCount() - 1);
    // The lower limit is applied last and so wins: with an empty pop-up (-1) or a file reporting
    // no channels, the result is channel 0.
    c = std::max<std::int64_t>(c, 0);
    // An earlier read of another channel leaves the file position further on, so each take starts
    // again from the first frame.
    file.resetToFirstDataFrame();
    const std::int64_t read = n > 0 ? file.getData(store.samples(), static_cast<std::uint32_t>(c), n, 1) : 0;
    // A short read drops the zeros left at the end, which would otherwise count as part of the
    // response. A negative result empties the store.
    if (read != n)
        store.dsData().resize(static_cast<std::size_t>(std::max<std::int64_t>(0, read)) * sizeof(float));
    response.setNominalSampleRate(file.fileSampleRate());
    response.setUnitLabel("FS");
    // Stored counting from 0, shown counting from 1: channel 1 of "hall.wav" is named "hall Ch 2".
    settings_.audioFileChannel = c;
    const std::string stem = std::filesystem::path(file.fileName()).stem().string();
    impulseResponseNameTextField_->setText(QString::fromStdString(stem + " Ch " + std::to_string(c + 1)));
    responseChanged();
}

// The revision goes up with each filtering, so a result computed for an earlier response can be
// told from the current one.
void ZEVORoomAnalyzerWinController::filterResponse()
{
    roomAnalyzer_->computeFilteredIRs();
    ++responseRevision_;
}

// Both ways of taking a source end here. The bands are filtered first, because the scale and the
// selection set up afterwards should meet the new data.
void ZEVORoomAnalyzerWinController::responseChanged()
{
    filterResponse();
    plot_->setVerticalAxisScale(settings_.displayFunction == "Squared IR" ? 2 : 0);
    plot_->setDBReference(1.0f);
    plot_->setDBMultiplier(10.0f);
    updateVerticalScaleControls();
    needsCursorRelocation_ = true;
    selectAll();
}

// Returns the file's name when it was loaded and kNoFileLoaded otherwise. An empty path drops the
// file and empties the channel pop-up, but leaves the response already in the engine.
std::string ZEVORoomAnalyzerWinController::loadIRFromAudioFile(const std::string& path)
{
    if (path.empty()) {
        loadedAudioFile_.reset();
        audioFileLabel_->setText(tr("No file selected."));
        updateAudioFileChannelPopUp(0);
        return kNoFileLoaded;
    }
    // The file is opened into a local and checked there; the member is replaced only after
    // success, so a failed load cannot lose the file in use.
    auto file = ZEVOExtAudioFile::initWithAudioFileURL(path);
    if (file->fileErr() != 0) {
        // A file that cannot be read leaves the response, the path and the
        // controls as they were; a person may pick it again where it lies.
        if (file->fileErr() == -54 && isVisible() && !loading_)
            openAudioFilePanel(std::filesystem::path(path).parent_path().string());
        return kNoFileLoaded;
    }
    loadedAudioFile_ = std::move(file);
    settings_.audioFilePath = loadedAudioFile_->fullPath().empty() ? path : loadedAudioFile_->fullPath();
    audioFileLabel_->setText(QString::fromStdString(loadedAudioFile_->fileName()));
    // Kept aside before the pop-up is refilled, which puts it back on the first row. The saved
    // channel is restored only if this file has it: a saved 3 with a stereo file falls back to row
    // 0.
    const std::int64_t wanted = settings_.audioFileChannel;
    updateAudioFileChannelPopUp(loadedAudioFile_->fileChannelCount());
    if (wanted > 0 && wanted < audioFileChannelPopUp_->count())
        audioFileChannelPopUp_->setCurrentIndex(static_cast<int>(wanted));
    takeAudioFile();
    return std::filesystem::path(settings_.audioFilePath).filename().string();
}

// Row i stands for channel i + 1. With a single channel there is nothing to choose and the pop-up
// is disabled; with none it is also empty.
void ZEVORoomAnalyzerWinController::updateAudioFileChannelPopUp(std::int64_t count)
{
    audioFileChannelPopUp_->clear();
    for (std::int64_t i = 1; i <= count; ++i)
        audioFileChannelPopUp_->addItem(QString::number(i));
    if (count > 0)
        audioFileChannelPopUp_->setCurrentIndex(0);
    audioFileChannelPopUp_->setEnabled(count > 1);
}

QStringList ZEVORoomAnalyzerWinController::audioFileNameFilters()
{
    QStringList patterns;
    for (const std::string& e : tsl::AudioFileReader::readableExtensions()) {
        const QString ext = QString::fromStdString(e);
        // Each extension is listed in both cases, "*.wav *.WAV", since name matching can be case
        // sensitive.
        patterns << QStringLiteral("*.") + ext.toLower() << QStringLiteral("*.") + ext.toUpper();
    }
    return {QObject::tr("Audio files (%1)").arg(patterns.join(QLatin1Char(' '))), QObject::tr("All files (*)")};
}

// Does nothing while the window is hidden. The panel is opened without waiting, so it outlives
// this call: it deletes itself on closing, and the load happens later in the connected handler.
void ZEVORoomAnalyzerWinController::openAudioFilePanel(const std::string& startFolder)
{
    if (!isVisible())
        return;
    auto* panel = new QFileDialog(this, tr("Choose an impulse response"), QString::fromStdString(startFolder));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilters(audioFileNameFilters());
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        loadIRFromAudioFile(path.toStdString());
        // Loading by itself does not mark the project, because it also runs for a path that was
        // already stored; a choice made in the panel is the user's own change.
        markProjectChanged();
    });
    panel->open();
}
