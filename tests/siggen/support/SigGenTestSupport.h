#pragma once
// What the signal generator's window tests share: the level an input
// brings back, a window shown on a device, and a tone on the periodic
// generator.

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ScriptCommand.h"
#include "ScriptProperties.h"
#include "ZEVODataProtocols.h"
#include "ZEVODeviceChannelSetup.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVORecordingFormatControls.h"
#include "ZEVOSigGenWinController.h"
#include "ZEVOSweptSine.h"

#include <QComboBox>
#include <QLineEdit>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace sigtest {

// The RMS of the latest block an input delivered, on the worker thread.
class InputLevel : public ZEVODataDestination {
public:
    void setData(const float* data, ZEVODeviceChannel*, int length, int stride) override
    {
        double sum = 0;
        for (int i = 0; i < length; ++i)
            sum += double(data[std::ptrdiff_t(i) * stride]) * data[std::ptrdiff_t(i) * stride];
        if (length > 0)
            rms.store(std::sqrt(sum / length));
        blocks.fetch_add(1);
    }
    std::atomic<double> rms {0};
    std::atomic<long> blocks {0};
};

// Chooses `device` in the window's output popup as the user would.
inline void chooseOutputDevice(ZEVOSigGenWinController& window, ZEVODeviceChannelSetup* device)
{
    QComboBox* popup = window.outputDevicePopup();
    popup->setCurrentIndex(window.getIndexOfOutputDeviceWithUID(device->deviceUID()));
    emit popup->activated(popup->currentIndex());
}

// Chooses an item of a popup as the user would.
inline void choose(QComboBox* popup, int index)
{
    popup->setCurrentIndex(index);
    emit popup->activated(index);
}

// Types a text into a field and leaves it, as the user would.
inline void typeInto(QLineEdit* field, const QString& text)
{
    field->setText(text);
    emit field->editingFinished();
}

// The recording at the first resolution, 4800 samples long.
inline void chooseRecordingOf4800Samples(ZEVOSigGenWinController& window)
{
    choose(window.formatControls()->resolutionPopup(), 0);
    choose(window.audioFileLengthTypePopup(), 1);
    typeInto(window.audioFileLengthText(), "4800");
}

// Tone A a 997 Hz rectangle at 0.5, pan 0.3, duty cycle 0.25; tone B on
// at 2000 Hz, a quarter period after A.
inline void setTwoTones(ZEVOPeriodicSignal& tone)
{
    tone.setFundamentalFrequency(997, 0);
    tone.setSignalAmplitude(0.5);
    tone.setPanValue(0.3);
    tone.setSignalType(ZEVOPeriodicSignal::Rectangle);
    tone.setRectangularDutyCycle(0.25);
    tone.setRunningState2(true);
    tone.setFundamentalFrequency(2000, 1);
    tone.setInitialPhaseB(0.25);
}

// A logarithmic sweep from 20 Hz to 20 kHz over 96000 samples, up then
// down, repeating.
inline void setRepeatingLogSweep(ZEVOSweptSine& sweep)
{
    sweep.setBottomFrequency(20);
    sweep.setTopFrequency(20000);
    sweep.setSweepDuration(96000);
    sweep.setSweepDurationType(1);
    sweep.setSweepType(ZEVOSweptSine::Logarithmic);
    sweep.setSweepDirection(ZEVOSweptSine::UpThenDown);
    sweep.setSweepRepeat(true);
}

// A project holding one window under "Generator", and that window read back.
inline tsl::Data savedProject(const ZEVOSigGenWinController& window)
{
    tsl::KeyedArchiver project;
    project.encodeObject("Generator", &window);
    return project.encodedData();
}

inline std::unique_ptr<ZEVOSigGenWinController> decodedProject(const tsl::Data& bytes)
{
    tsl::KeyedUnarchiver unarchiver(bytes);
    return unarchiver.decodeOwnedObject<ZEVOSigGenWinController>("Generator");
}

// Tone A at 1 kHz, amplitude 0.5, pan p.
inline void playTone(ZEVOSigGenWinController& window, double pan)
{
    ZEVOPeriodicSignal& tone = window.output().periodicSignal();
    tone.setSignalAmplitude(0.5);
    tone.setPanValue(pan);
    tone.setFundamentalFrequency(1000, 0);
    tone.setRunningState(true);
    tone.startGeneratorForSignal(0);
}

// A property set or read as a script does, with the command's answer.
struct Answer {
    int error = 0;
    std::string message;
};

inline Answer setProperty(ZEVOSigGenWinController& window, const std::string& name, const tsl::Value& value)
{
    tsl::ScriptCommand command("set");
    tsl::ScriptCommand::Execution running(command);
    const tsl::ScriptPropertyDefinition* property = window.scriptProperties().property(name);
    EXPECT_NE(property, nullptr) << name;
    if (!property || !property->set) {
        ADD_FAILURE() << name << " cannot be set";
        return {};
    }
    property->set(tsl::ScriptParameter(value));
    return {command.errorNumber(), command.errorString()};
}

inline tsl::Value getProperty(ZEVOSigGenWinController& window, const std::string& name)
{
    const tsl::ScriptPropertyDefinition* property = window.scriptProperties().property(name);
    EXPECT_NE(property, nullptr) << name;
    return property ? property->get().value() : tsl::Value();
}

} // namespace sigtest
