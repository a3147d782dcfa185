// The combined-channel window opened directly on a device of the channel
// model: its operand lists, and each edit written into the channel at once.
#include "ZEVOCustomChannelConfigurationController.h"

#include "ReadabilityCheck.h"
#include "WindowTestSupport.h"

#include "ZEVOCustomDeviceChannel.h"
#include "ZEVODeviceChannel.h"
#include "ZEVODeviceChannelOwner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Three hardware inputs, then the combined channels added.
class Device : public ZEVODeviceChannelOwner {
public:
    // The inputs are numbered from 1 while getChannelAtIndex counts from 0, so index 2 is "Mic 3".
    Device()
    {
        for (std::uint32_t i = 1; i <= 3; ++i) {
            in.push_back(std::make_unique<ZEVODeviceChannel>(this, 7, i, true));
            in.back()->setName("Mic " + std::to_string(i));
        }
    }
    ZEVOCustomDeviceChannel* addCombined(const std::string& name)
    {
        // The number continues after the channels already present: with three hardware inputs the
        // first combined channel is 4. The vector owns the channels through pointers, so the
        // address returned stays valid when later additions make it grow.
        in.push_back(std::make_unique<ZEVOCustomDeviceChannel>(this, 7, std::uint32_t(in.size() + 1)));
        in.back()->setName(name);
        return static_cast<ZEVOCustomDeviceChannel*>(in.back().get());
    }
    std::uint32_t deviceID() const override { return 7; }
    std::string deviceUID() const override { return "fake-7"; }
    std::string deviceName() const override { return "Fake"; }
    double nominalSampleRate() override { return 48000.0; }
    std::uint32_t deviceIOBufferSize() override { return 512; }
    std::string deviceUnitLabel() const override { return "FS"; }
    void setDeviceUnitLabel(const std::string&) override {}
    double sensitivityForInput(bool) const override { return 1.0; }
    std::uint32_t numInputChannels() const override { return std::uint32_t(in.size()); }
    std::uint32_t numOutputChannels() const override { return 0; }
    // Outputs and indexes past the end answer null. Combined channels are counted and reachable
    // here like hardware inputs, so leaving them out of the operand lists is up to the window.
    ZEVODeviceChannel* getChannelAtIndex(std::uint32_t index, bool input) const override
    {
        return input && index < in.size() ? in[index].get() : nullptr;
    }
    bool hasVolumeControl(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    bool volumeControlIsSettable(std::uint32_t, std::uint32_t, std::uint32_t) const override { return false; }
    float volumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 1; }
    float volumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t) const override { return 0; }
    void setVolumeControlScalarValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}
    void setVolumeControlDecibelValue(std::uint32_t, std::uint32_t, std::uint32_t, float) override {}

    std::vector<std::unique_ptr<ZEVODeviceChannel>> in;
};

QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

TEST(CustomChannelConfiguration, TheWindowListsTheHardwareInputsAndTheChannelsSettings)
{
    // Declared before the window and so destroyed after it, which keeps the channel alive for as
    // long as the window may refer to it.
    Device device;
    ZEVOCustomDeviceChannel* sum = device.addCombined("Sum 1");
    device.addCombined("Other");
    sum->setSecondChanIndex(2);
    sum->setFirstChanIndex(9); // past the inputs: kept, the pop-up shows the first
    sum->setOperation(ZEVOCustomDeviceChannel::kProduct);
    ZEVOCustomChannelConfigurationController window;
    window.showWindowWithChannel(sum);
    EXPECT_EQ(window.windowTitle(), "Sum 1 Configuration");
    // The device has five channels by now, but the two combined ones are not offered as operands.
    EXPECT_EQ(items(window.firstOperandPopUp()), (QStringList {"Mic 1", "Mic 2", "Mic 3"}));
    EXPECT_EQ(items(window.operationPopUp()), (QStringList {"+", "-", QString::fromUtf8("\u00D7")}));
    EXPECT_EQ(window.firstOperandPopUp()->currentIndex(), 0);
    // Showing the window must not write the displayed index 0 back over the stored 9.
    EXPECT_EQ(sum->firstChanIndex(), 9u);
    EXPECT_EQ(window.secondOperandPopUp()->currentIndex(), 2);
    EXPECT_EQ(window.operationPopUp()->currentText(), QString::fromUtf8("\u00D7"));
    EXPECT_EQ(window.firstGainField()->text(), "1");
}

TEST(CustomChannelConfiguration, EachEditGoesIntoTheChannelAtOnceAndABadGainIsRefused)
{
    // Edits reach the channel only: the project is not marked changed and
    // no tool is told.
    tsl::test::TestDelegate application;
    Device device;
    ZEVOCustomDeviceChannel* channel = device.addCombined("Diff");
    ZEVOCustomChannelConfigurationController window;
    window.showWindowWithChannel(channel);

    // QLineEdit::setText does not emit editingFinished, so the test calls the action itself with
    // the field as sender, as a finished edit would.
    window.firstGainField()->setText("0.5");
    window.gainTextFieldAction(window.firstGainField());
    EXPECT_EQ(channel->firstGain(), 0.5f);
    // Each of these leaves the gain at its starting 1 and puts "1" back into the field. "1e99" is
    // a well-formed number but lies beyond the float range, which ends near 3.4e38.
    for (const char* bad : {"nan", "inf", "-inf", "1e99", "loud", ""}) {
        window.secondGainField()->setText(QString::fromLatin1(bad));
        window.gainTextFieldAction(window.secondGainField());
        EXPECT_EQ(channel->secondGain(), 1.0f) << bad;
        EXPECT_EQ(window.secondGainField()->text(), "1") << bad;
    }

    // Changing the index in code does not emit the pop-up's activated signal, so the action is
    // again called by hand. Index 1 is the second input, "Mic 2".
    window.secondOperandPopUp()->setCurrentIndex(1);
    window.chanIndexPopUpAction(window.secondOperandPopUp());
    EXPECT_EQ(channel->secondChanIndex(), 1u);
    window.operationPopUp()->setCurrentIndex(0);
    window.operationPopUpAction(window.operationPopUp());
    // The text and the code are two views of one setting and must agree after the edit.
    EXPECT_EQ(channel->operation(), "+");
    EXPECT_EQ(channel->operationCode(), ZEVOCustomDeviceChannel::Operation::Sum);

    // Another control as sender does nothing.
    window.firstGainField()->setText("3");
    // The sender decides which gain is read, so the "3" waiting in the first field is not picked
    // up and 0.5 stays.
    window.gainTextFieldAction(window.operationPopUp());
    EXPECT_EQ(channel->firstGain(), 0.5f);

    EXPECT_FALSE(application.projectNeedsSave);
    // The streamed part of a gtest assertion is evaluated only on failure, so front() is not
    // called on an empty list.
    EXPECT_TRUE(application.calls.empty()) << application.calls.front();
}

TEST(CustomChannelConfiguration, ReopeningForAnotherChannelReplacesTheContentsAndClosingShowsTheSetUp)
{
    Device device;
    ZEVOCustomDeviceChannel* first = device.addCombined("First");
    ZEVOCustomDeviceChannel* second = device.addCombined("Second");
    // Set before the window opens and different from the first channel's gain, so the "2.5" read
    // later can only come from the second channel.
    second->setFirstGain(2.5f);
    ZEVOCustomChannelConfigurationController window;
    int setUpShown = 0;
    // Counts the calls over the whole test. The final 1 therefore also shows that changing to
    // another channel in the open window does not count as closing it.
    window.windowWillClose = [&setUpShown] { ++setUpShown; };
    window.showWindowWithChannel(first);
    // The readability check looks at the window as it is on screen, so it waits until the window
    // system has exposed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::vector<std::string> problems = tsl::test::readabilityProblems(&window);
    EXPECT_TRUE(problems.empty()) << problems.front();
    window.showWindowWithChannel(second);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Second Configuration");
    EXPECT_EQ(window.firstGainField()->text(), "2.5");
    EXPECT_EQ(window.firstOperandPopUp()->count(), 3);
    // A null channel is ignored: the window keeps the one it shows.
    window.showWindowWithChannel(nullptr);
    EXPECT_EQ(window.customChannel(), second);

    window.close();
    EXPECT_EQ(setUpShown, 1);
}

} // namespace
