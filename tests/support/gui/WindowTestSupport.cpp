/*
 * Drives the event loop for window tests and supplies the doubles that stand around a tool window.
 * The delegate and the presenter log what they are told in plain lists, which a test reads
 * afterwards; alerts are answered at once, while a sheet's callback is kept until answerSheet().
 * The tool window makes its trace view in awakeFromNib() and its channels from
 * RecordingDataChannel. Its captured channels go through encode() and decode() after the base's
 * own state.
 */
#include "WindowTestSupport.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace tsl::test {

namespace {

// The names equal what archiveClassName() returns in each class, which ties an archived object to
// the type that decodes it.
const tsl::ArchiveClassRegistration<RecordingDataChannel> channelRegistration("RecordingDataChannel");
const tsl::ArchiveClassRegistration<TestToolWindow> windowRegistration("TestToolWindow");

const char* const kCapturedKey = "TestToolCapturedChannelsKey";

} // namespace

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns without running
    // any events.
    while (!pred() && timer.elapsed() < limit.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked once more, so a change made by the last pass of events still counts; pred must
    // therefore bear repeated calls.
    return pred();
}

void pump(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Delegate ------------------------------------------------------------------

void TestDelegate::forget(const ZEVOPlugIn* module)
{
    // Only the pointers are dropped; the window itself is not deleted. A module that is in neither
    // list changes nothing.
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [module](ZEVODataViewWinController* w) { return w == module; }),
        windows.end());
    plugIns.erase(std::remove(plugIns.begin(), plugIns.end(), module), plugIns.end());
}

int TestDelegate::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void TestDelegate::notifyModulesOfDevicePropertiesChange()
{
    calls.push_back("notifyModulesOfDevicePropertiesChange");
    // Loops over a copy, because a window may be added or forgotten while it handles the notice,
    // which would invalidate iterators into the member.
    for (ZEVODataViewWinController* window : std::vector(windows))
        window->devicePropertiesChanged();
}

void TestDelegate::notifyModulesOfDeviceParametersChange()
{
    calls.push_back("notifyModulesOfDeviceParametersChange");
    for (ZEVODataViewWinController* window : std::vector(windows))
        window->deviceParametersChanged();
}

void TestDelegate::removeModule(ZEVOPlugIn* module)
{
    calls.push_back("removeModule");
    forget(module);
}

// Presenter -----------------------------------------------------------------

int ScriptedPresenter::runAlert(const ZEVOWindowAlert& alert)
{
    alerts.push_back(alert);
    // With three buttons and no script the answer is 2; an alert without buttons gives -1.
    if (answers.empty())
        return static_cast<int>(alert.buttons.size()) - 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedPresenter::beginSheet(const ZEVOWindowAlert& sheet, std::function<void(int)> done)
{
    sheets.push_back(sheet);
    pendingSheet_ = std::move(done);
}

void ScriptedPresenter::answerSheet(int button)
{
    // The callback is taken out and the member cleared before the call, so a callback that begins
    // another sheet doesn't have its new one wiped.
    std::function<void(int)> done = std::move(pendingSheet_);
    pendingSheet_ = nullptr;
    if (done)
        done(button);
}

// Trace view ----------------------------------------------------------------

std::uint32_t RecordingTraceView::numberOfTraces() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::uint32_t>(traces_.size());
}

void RecordingTraceView::reduceNumberOfTracesTo(std::uint32_t n)
{
    std::lock_guard lock(mutex_);
    if (n < traces_.size())
        traces_.resize(n);
}

void RecordingTraceView::setYData(const float* y, const float*, std::uint32_t index, std::uint32_t length,
                                  std::uint32_t stride)
{
    std::lock_guard lock(mutex_);
    // An index past the end appends instead of leaving a gap: with two traces, index 5 becomes 2
    // and a third trace is made.
    if (index > traces_.size())
        index = static_cast<std::uint32_t>(traces_.size());
    if (index == traces_.size())
        traces_.emplace_back();
    std::vector<float>& trace = traces_[index];
    trace.resize(length);
    // With stride 2 and length 3 this reads y[0], y[2] and y[4].
    for (std::uint32_t i = 0; i < length; ++i)
        trace[i] = y[std::size_t(i) * stride];
    // Counted after the values are stored, so a test that sees the count rise finds them through
    // trace().
    setYDataCalls.fetch_add(1);
}

std::vector<float> RecordingTraceView::trace(std::uint32_t index) const
{
    std::lock_guard lock(mutex_);
    return index < traces_.size() ? traces_[index] : std::vector<float> {};
}

// Data channel --------------------------------------------------------------

std::vector<std::string> RecordingDataChannel::writtenPaths;

bool RecordingDataChannel::writeDataToFile(const std::string& path)
{
    // Recorded before the file is opened, so failed attempts are listed too; the list is shared by
    // all channels.
    writtenPaths.push_back(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(label().c_str());
    return true;
}

// Tool window ---------------------------------------------------------------

TestToolWindow::TestToolWindow() { setDataChannelClass<RecordingDataChannel>(); }

TestToolWindow::TestToolWindow(const std::string& name) : ZEVODataViewWinController(name)
{
    setDataChannelClass<RecordingDataChannel>();
}

TestToolWindow::TestToolWindow(tsl::DecodeTag tag) : ZEVODataViewWinController(tag)
{
    setDataChannelClass<RecordingDataChannel>();
}

void TestToolWindow::awakeFromNib()
{
    setPlugInPreferredName("Test Tool");
    // The view pointer is null until this runs.
    view = new RecordingTraceView;
    setDataView(view);
    setupStandardWindow("TestToolToolbar");
}

void TestToolWindow::encode(tsl::KeyedArchiver& archiver) const
{
    ZEVODataViewWinController::encode(archiver);
    std::vector<const tsl::Archivable*> copies;
    for (unsigned i = 0; i < numberOfCapturedDataStores(); ++i)
        copies.push_back(capturedDataStoreAtIndex(i));
    archiver.encodeObjectList(kCapturedKey, copies);
}

void TestToolWindow::decode(tsl::KeyedUnarchiver& unarchiver)
{
    ZEVODataViewWinController::decode(unarchiver);
    for (auto& copy : unarchiver.decodeOwnedObjectArray<RecordingDataChannel>(kCapturedKey)) {
        // The decoding constructor is given no window, so the channel is tied to this one before
        // the move hands it over and leaves copy empty.
        copy->adopt(this);
        copy->setContainer(this, "dataChannels");
        adoptCapturedChannel(std::move(copy));
    }
}

} // namespace tsl::test
