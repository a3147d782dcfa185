/*
 * Gives a tool window its names, identifier, hidden state, display output and archive entries. The
 * constructors for new windows go through initialize(), which takes an identifier and a numbered
 * name; the decoding constructor skips it, and decode() reads both from the archive or makes them
 * afresh. Display requests go to the imaging object that setPlotView() creates, so before that
 * call several of them do nothing or return false. decode() only keeps the archived frame as text,
 * and applyArchivedFrame() later puts it on the window. Closing ends in closeEvent(), which takes
 * the window out of the host.
 */
#include "ZEVOPlugInBase.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptingApplication.h"
#include "ZEVODataViewWinController.h"
#include "ZEVODisplayGrab.h"
#include "ZEVODisplayImaging.h"
#include "ZEVOPlotView.h"
#include "ZEVOPlugInHost.h"

#include <QCloseEvent>

#include <atomic>
#include <cstdio>
#include <sstream>

namespace {

constexpr const char* kBaseName = "Plug In Base";

// Class-wide, each counting from 1.
std::atomic<long> gUntitledCounter {1};
std::atomic<long> gRestoredCounter {1};

// fetch_add() returns the value before the increment: the first call with "Untitled %ld" gives
// "Untitled 1" and leaves the counter at 2. Text past 63 characters would be cut.
std::string numbered(const char* format, std::atomic<long>& counter)
{
    char text[64];
    std::snprintf(text, sizeof text, format, counter.fetch_add(1));
    return text;
}

} // namespace

ZEVOPlugInBase::ZEVOPlugInBase()
{
    initialize();
    moduleName_ = kBaseName;
    buildScripting();
}

ZEVOPlugInBase::ZEVOPlugInBase(const std::string& windowName)
{
    initialize();
    moduleName_ = windowName;
    setWindowTitle(QString::fromStdString(moduleName_));
    buildScripting();
}

// Takes no identifier and no "Untitled" number, so loading a project does not use up numbers meant
// for new windows. The element name and identifier stay empty until decode() has run.
ZEVOPlugInBase::ZEVOPlugInBase(tsl::DecodeTag)
{
    plugInPreferredName_ = kBaseName;
    buildScripting();
}

ZEVOPlugInBase::~ZEVOPlugInBase() = default;

void ZEVOPlugInBase::initialize()
{
    uniqueID_ = calculateNewUniqueID();
    name_ = numbered("Untitled %ld", gUntitledCounter);
    plugInPreferredName_ = kBaseName;
    loadedFromFile_ = false;
}

std::string ZEVOPlugInBase::calculateNewUniqueID() { return ZEVODataViewWinController::calculateNewUniqueID(); }

void ZEVOPlugInBase::setModuleName(const std::string& name)
{
    moduleName_ = name;
    setWindowTitle(QString::fromStdString(moduleName_));
}

// Changes the element name and the title together, while setModuleName() changes the title alone.
// The title is set even when the element name is already equal, because the two may have drifted
// apart.
void ZEVOPlugInBase::setName(const std::string& name)
{
    if (name != name_)
        name_ = name;
    setModuleName(name_);
}

// Showing goes through the virtual showWindow(), so a subclass that builds its widgets there also
// gets built when it is unhidden this way.
void ZEVOPlugInBase::setModuleHidden(bool hidden)
{
    if (hidden)
        hide();
    else
        showWindow(this);
    isModuleHidden_ = hidden;
}

void ZEVOPlugInBase::showWindow(QObject*)
{
    show();
    raise();
    activateWindow();
}

// Both branches end in close() and so in closeEvent(); the host's request differs only in setting
// moduleShouldClose_ first. The cast is there to compare the host with the sender as QObject
// pointers.
void ZEVOPlugInBase::closeModule(QObject* sender)
{
    ZEVOPlugInHost* host = ZEVOPlugInHost::shared();
    if (host && sender == dynamic_cast<QObject*>(host)) {
        // Asked by the application: no questions.
        moduleShouldClose_ = true;
        close();
        return;
    }
    close();
}

// Accepts every close that reaches it and tells the host last. An override should do its own
// clearing first and then call this one, or the host keeps the window in its list.
void ZEVOPlugInBase::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->removeModule(this);
}

void ZEVOPlugInBase::updateDisplay(QObject*)
{
    if (plotView_)
        plotView_->redraw();
}

void ZEVOPlugInBase::setContainer(tsl::ScriptableObject* container) { container_ = container; }

void ZEVOPlugInBase::setContainer(tsl::ScriptableObject* container, const std::string& property)
{
    if (container != container_)
        container_ = container;
    if (property != containerProperty_)
        containerProperty_ = property;
}

// Without a container the shared application object stands in as the parent. The window is named
// by its identifier, so renaming it does not change the specifier.
tsl::ObjectSpecifier ZEVOPlugInBase::objectSpecifier() const
{
    tsl::ScriptableObject* container = container_ ? container_ : &tsl::ScriptingApplication::shared();
    return tsl::ObjectSpecifier::byUniqueID(container->scriptingClassName(), container->objectSpecifier(),
                                            containerProperty_, uniqueID_);
}

std::vector<tsl::ScriptableObject*> ZEVOPlugInBase::scriptingElements(const std::string& key) const
{
    return scriptProperties_.elements(key);
}

// The imaging object is tied to the view it was made with, so a changed view must come through
// here and not by assigning plotView_.
void ZEVOPlugInBase::setPlotView(ZEVOPlotView* view)
{
    plotView_ = view;
    imaging_ = std::make_unique<ZEVODisplayImaging>(view, this);
}

ZEVOPlotViewStyle* ZEVOPlugInBase::plotView() { return plotView_; }

// Unlike the clipboard and print calls, which return false without imaging, this one still runs,
// through a temporary imaging object that has no view.
bool ZEVOPlugInBase::copyDisplayToFile(const std::string& path)
{
    return imaging_ ? imaging_->copyDisplayToFile(path) : ZEVODisplayImaging(nullptr, this).copyDisplayToFile(path);
}

bool ZEVOPlugInBase::copyDisplayToClipboard(const std::string& type)
{
    return imaging_ && imaging_->copyDisplayToClipboard(type);
}

bool ZEVOPlugInBase::printDisplay(bool showPrintDialog) { return imaging_ && imaging_->printDisplay(showPrintDialog); }

void ZEVOPlugInBase::copy(QObject*)
{
    if (imaging_)
        imaging_->copy();
    updateDisplay(this);
}

void ZEVOPlugInBase::printToolDisplay(QObject*)
{
    if (imaging_)
        imaging_->printToolDisplay();
    else
        ZEVODisplayImaging(nullptr, this).printToolDisplay();
    if (plotView_) {
        plotView_->resizeLinePlot();
        plotView_->redraw();
    }
}

void ZEVOPlugInBase::runPageLayout(QObject*)
{
    if (imaging_)
        imaging_->runPageLayout();
}

void ZEVOPlugInBase::buildScripting()
{
    const tsl::ScriptArgumentDefinition text {tsl::ScriptType::Text, false};
    const tsl::ScriptArgumentDefinition code {tsl::ScriptType::Code, false};
    scriptProperties_.addCommand("grab",
                                 {[](tsl::ScriptCommand& c) { ZEVODisplayGrab::handleGrabScriptCommand(c); },
                                  tsl::ScriptArgumentDefinition {},
                                  {{"ToDirectory", text}, {"Format", code}},
                                  tsl::ScriptType::Boolean});
    // plotView_ is tested when the command runs, not when it is added: the base constructor adds
    // it before any subclass can have called setPlotView().
    scriptProperties_.addCommand(
        "print",
        {[this](tsl::ScriptCommand& c) { ZEVODisplayGrab::handlePrintScriptCommand(c, this, plotView_ != nullptr); },
         tsl::ScriptArgumentDefinition {},
         {{"PrintSettings", {}}, {"ShowPrintDialog", {tsl::ScriptType::Boolean, false}}},
         tsl::ScriptType::Boolean});
}

// A window at 100, 80 that is 1180 wide and 860 high gives "100 80 1180 860". geometry() leaves
// out the title bar, which matches setGeometry() in applyArchivedFrame(); pairing it with another
// call would shift the window at each save.
std::string ZEVOPlugInBase::savedFrameString() const
{
    const QRect g = geometry();
    std::ostringstream out;
    out << g.x() << ' ' << g.y() << ' ' << g.width() << ' ' << g.height();
    return out.str();
}

// "100 80 1180" fails on the missing height and changes nothing. The text is cleared in either
// case, so a second call finds nothing to read and leaves a window the user has since moved where
// it is.
void ZEVOPlugInBase::applyArchivedFrame()
{
    std::istringstream in(windowFrameString_);
    int x = 0, y = 0, w = 0, h = 0;
    // A frame that does not read whole, or has no area, leaves the window
    // where a new one would be.
    if (in >> x >> y >> w >> h && w > 1 && h > 1)
        setGeometry(x, y, w, h);
    windowFrameString_.clear();
}

void ZEVOPlugInBase::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeInt32(kHostByteOrderKey, 1);
    archiver.encodeString(kWindowTitleKey, moduleName_);
    archiver.encodeString(kWindowFrameKey, savedFrameString());
    archiver.encodeBool(kHiddenKey, isModuleHidden_);
}

void ZEVOPlugInBase::decode(tsl::KeyedUnarchiver& unarchiver)
{
    name_ = unarchiver.containsKey(kElementNameKey) ? unarchiver.decodeString(kElementNameKey)
                                                    : numbered("Restored %ld", gRestoredCounter);
    uniqueID_ = unarchiver.containsKey(kElementUniqueIDKey) ? unarchiver.decodeString(kElementUniqueIDKey)
                                                            : calculateNewUniqueID();
    // A container from before decoding is dropped. When the archive has no container key, the
    // virtual one-argument setContainer() is called even with null, because a subclass sets its
    // own key there.
    container_ = nullptr;
    if (unarchiver.containsKey(kElementContainerPropertyKey))
        containerProperty_ = unarchiver.decodeString(kElementContainerPropertyKey);
    else
        setContainer(container_);
    moduleName_ = unarchiver.decodeString(kWindowTitleKey);
    setWindowTitle(QString::fromStdString(moduleName_));
    windowFrameString_ = unarchiver.decodeString(kWindowFrameKey);
    isModuleHidden_ = unarchiver.decodeBool(kHiddenKey);
    loadedFromFile_ = true;
}
