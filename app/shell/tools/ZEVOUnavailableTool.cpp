/*
 * Builds a plain window with one centred message and keeps its kind, name, hidden flag and frame
 * in the project. Both constructors go through build(), which creates the label and then fills in
 * the texts; a window read from a project starts with empty texts until decode() sets the fields
 * and refreshes them. Closing, from the title bar or by command, ends in closeEvent(), which takes
 * the window out of the host.
 */
#include "ZEVOUnavailableTool.h"

#include "ArchiveClassRegistry.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVOPlugInHost.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Registered during static initialisation. The name has to stay equal to what archiveClassName()
// returns, since that ties a saved window to this class.
const tsl::ArchiveClassRegistration<ZEVOUnavailableToolWindow> registration("ZEVOUnavailableToolWindow");

// These keys are shared by encode() and decode() and are part of the project format; a renamed key
// would no longer find the value in projects already saved.
constexpr const char* kKindKey = "ZEVOUnavailableToolKindKey";
constexpr const char* kNameKey = "ZEVOModuleNameKey";
constexpr const char* kHiddenKey = "ZEVOModuleHiddenKey";
constexpr const char* kFrameKey = "ZEVOWindowFrameKey";

} // namespace

ZEVOUnavailableToolWindow::ZEVOUnavailableToolWindow(const std::string& kind, const std::string& name)
    : kind_(kind),
      name_(name)
{
    build();
}

ZEVOUnavailableToolWindow::ZEVOUnavailableToolWindow(tsl::DecodeTag) { build(); }

ZEVOUnavailableToolWindow::~ZEVOUnavailableToolWindow() = default;

void ZEVOUnavailableToolWindow::build()
{
    setWindowFlag(Qt::Window);
    resize(480, 160);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    // Comes last because it writes to message_, which has to exist by then.
    updateTexts();
}

void ZEVOUnavailableToolWindow::updateTexts()
{
    setWindowTitle(QString::fromStdString(name_));
    message_->setText(tr("The %1 is not available in this version of Tessaline yet.\n"
                         "This window measures nothing; it only keeps the tool's place in the project.")
                          .arg(QString::fromStdString(kind_)));
}

void ZEVOUnavailableToolWindow::setModuleName(const std::string& name)
{
    name_ = name;
    updateTexts();
}

void ZEVOUnavailableToolWindow::setModuleHidden(bool hidden)
{
    // The flag, not the widget's visibility, is what encode() saves.
    hidden_ = hidden;
    setVisible(!hidden);
}

void ZEVOUnavailableToolWindow::showWindow(QObject*)
{
    show();
    raise();
    activateWindow();
}

void ZEVOUnavailableToolWindow::closeModule(QObject*)
{
    // Nothing in it can be lost, so no sender is asked first.
    close();
}

void ZEVOUnavailableToolWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Without a shared host the window just closes. Removal is the last step, so nothing here uses
    // the window after the host has dropped it.
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->removeModule(this);
}

std::string ZEVOUnavailableToolWindow::archiveClassName() const { return "ZEVOUnavailableToolWindow"; }

void ZEVOUnavailableToolWindow::encode(tsl::KeyedArchiver& archiver) const
{
    // Records the byte order of the float block below, which decode() consults through
    // byteOrderSwapped().
    archiver.encodeHostByteOrder();
    archiver.encodeApplicationVersion();
    archiver.encodeString(kKindKey, kind_);
    archiver.encodeString(kNameKey, name_);
    archiver.encodeBool(kHiddenKey, hidden_);
    const QRect g = geometry();
    const float frame[4] = {float(g.x()), float(g.y()), float(g.width()), float(g.height())};
    archiver.encodeFloatBlock(kFrameKey, frame, 4);
}

void ZEVOUnavailableToolWindow::decode(tsl::KeyedUnarchiver& unarchiver)
{
    kind_ = unarchiver.decodeString(kKindKey);
    name_ = unarchiver.decodeString(kNameKey);
    hidden_ = unarchiver.decodeBool(kHiddenKey);
    const std::vector<float> frame = unarchiver.decodeFloatBlock(kFrameKey, unarchiver.byteOrderSwapped());
    // The size is tested before the elements are read. A missing frame, or one such as 10, 20, 1,
    // 160 whose width is not above 1, is ignored and the window keeps the 480 by 160 set in
    // build().
    if (frame.size() == 4 && frame[2] > 1 && frame[3] > 1)
        setGeometry(int(frame[0]), int(frame[1]), int(frame[2]), int(frame[3]));
    updateTexts();
}

std::unique_ptr<ZEVOPlugIn> ZEVOUnavailableToolClass::initWithWindowName(const std::string& name)
{
    return std::make_unique<ZEVOUnavailableToolWindow>(kind_, name);
}
