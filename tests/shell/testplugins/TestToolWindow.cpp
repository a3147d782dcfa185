#include "TestToolWindow.h"

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVODeviceSetupWindowController.h"
#include "ZEVOPlugInHost.h"

#include <QCloseEvent>

#include <fstream>

namespace {

bool writeLine(const std::string& path, const std::string& line)
{
    std::ofstream file(path);
    file << line << '\n';
    return bool(file.flush());
}

} // namespace

bool TestDataChannel::writeDataToFile(const std::string& path) { return !failWrites_ && writeLine(path, label_); }

QStringList TestToolWindow::channelLabels() const
{
    QStringList labels;
    for (const auto& channel : channels_)
        labels << QString::fromStdString(channel->label());
    return labels;
}

void TestToolWindow::setChannelLabels(const QStringList& labels)
{
    channels_.clear();
    for (const QString& label : labels)
        channels_.push_back(std::make_unique<TestDataChannel>(label.toStdString(), failWrites_));
}

bool TestToolWindow::exportDataToDirectory(const std::string& path)
{
    log("exportDataToDirectory");
    return !failWrites_ && writeLine(path + "/viewer.txt", name_);
}

TestToolWindow::TestToolWindow(const Kind& kind, const std::string& name) : kind_(kind), name_(name)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QString::fromStdString(name_));
    resize(200, 100);
}

void TestToolWindow::setModuleName(const std::string& name)
{
    name_ = name;
    setWindowTitle(QString::fromStdString(name_));
}

void TestToolWindow::setModuleHidden(bool hidden)
{
    hidden_ = hidden;
    setVisible(!hidden);
}

void TestToolWindow::showWindow(QObject*)
{
    log("showWindow");
    show();
}

void TestToolWindow::closeModule(QObject*) { close(); }

void TestToolWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (ZEVOPlugInHost* host = ZEVOPlugInHost::shared())
        host->removeModule(this);
}

void TestToolWindow::startTool()
{
    log("startTool");
    running_ = true;
}

void TestToolWindow::stopTool()
{
    log("stopTool");
    running_ = false;
}

ZEVODeviceChannelSetup* TestToolWindow::selectedDevice()
{
    ZEVOPlugInHost* app = ZEVOPlugInHost::shared();
    ZEVODeviceSetupWindowController* devices = app ? app->getDeviceSetupWinController() : nullptr;
    if (!devices || deviceUID_.isEmpty())
        return nullptr;
    for (ZEVODeviceChannelSetup* device : devices->getDeviceList())
        if (device->deviceUID() == deviceUID_.toStdString())
            return device;
    return nullptr;
}

void TestToolWindow::setContainer(tsl::ScriptableObject* container, const std::string&)
{
    hasContainer_ = container != nullptr;
}

void TestToolWindow::encode(tsl::KeyedArchiver& archiver) const
{
    archiver.encodeString("TestToolNameKey", name_);
    archiver.encodeBool("TestToolHiddenKey", hidden_);
    archiver.encodeBool("TestToolArmedKey", armed_);
    archiver.encodeString("TestToolDeviceUIDKey", deviceUID_.toStdString());
    archiver.encodeInt32("TestToolSettingKey", setting_);
}

void TestToolWindow::decode(tsl::KeyedUnarchiver& unarchiver)
{
    setModuleName(unarchiver.decodeString("TestToolNameKey"));
    hidden_ = unarchiver.decodeBool("TestToolHiddenKey");
    armed_ = unarchiver.decodeBool("TestToolArmedKey", true);
    deviceUID_ = QString::fromStdString(unarchiver.decodeString("TestToolDeviceUIDKey"));
    setting_ = unarchiver.decodeInt32("TestToolSettingKey");
}
