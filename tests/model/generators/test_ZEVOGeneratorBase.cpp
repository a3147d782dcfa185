// The generator base: pan laws, defaults and their change reports, the
// master output, the script codes of the pan law and the base archive.

#include "ZEVOGenerator.h"
#include "ZEVOGeneratorTestSupport.h"
#include "ZEVOMasterOutput.h"

#include "ScriptCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Drives a generator through its public setters and reads the outcome back, with a new object for
// every test so that no state passes between them. The pan table feeds law, amplitude and pan in
// and holds the two expected channel gains. Change reports are caught by callbacks that run inside
// the setter call, so they can be counted as soon as it returns. The script codes are set while a
// command is marked as running, and a refusal is read from that command. The archive tests look at
// the stored keys first and then decode the same data into a second object.
struct PanCase {
    int panType;
    double amplitude, pan, gain1, gain2;
};

TEST(ZEVOGenerator, PanLaws)
{
    // With amplitude A, law 1 gives A · min(1, 1 − pan) and A · min(1, 1 + pan): 0.8 at pan 0.25
    // gives 0.6 and 0.8. The other law gives A · (1 − pan) / 2 and A · (1 + pan) / 2: 0.8 at pan
    // 0.5 gives 0.2 and 0.6.
    const std::vector<PanCase> cases = {
        // balance: the far channel keeps the full amplitude
        {1, 0.5, -0.5, 0.5, 0.25},
        {1, 0.5, 1.0, 0.0, 0.5},
        {1, 0.5, 0.0, 0.5, 0.5},
        {1, 0.8, 0.25, 0.6, 0.8},
        // equal split, for any other law value
        {0, 0.5, 0.0, 0.25, 0.25},
        {0, 0.5, -1.0, 0.5, 0.0},
        {0, 0.8, 0.5, 0.2, 0.6},
        {7, 0.5, 0.0, 0.25, 0.25},
    };
    for (const PanCase& c : cases) {
        ZEVOGenerator generator;
        generator.setPanType(c.panType);
        generator.setSignalAmplitude(c.amplitude);
        generator.setPanValue(c.pan);
        double gains[2];
        generator.getPanScale(gains);
        EXPECT_DOUBLE_EQ(gains[0], c.gain1) << c.panType << " " << c.pan;
        EXPECT_DOUBLE_EQ(gains[1], c.gain2) << c.panType << " " << c.pan;
    }
}

TEST(ZEVOGenerator, DefaultsAreReportedToObservers)
{
    ZEVOGenerator generator;
    EXPECT_FALSE(generator.runningState());
    EXPECT_FALSE(generator.isOn());
    EXPECT_DOUBLE_EQ(generator.signalAmplitude(), 0.1);
    EXPECT_DOUBLE_EQ(generator.panValue(), 0.0);

    generator.setPanType(1);
    generator.setSamplePeriod(1.0 / 44100);
    generator.setRunningState(true);
    // The recorder joins after the three setters, so what it holds comes from initData alone.
    gentest::ChangeRecorder recorder(generator);
    generator.initData();
    EXPECT_EQ(recorder.properties(), (std::vector<std::string> {"runningState", "signalAmplitude", "panValue"}));
    // One change makes two reports, so three properties give six. Amplitude and pan are reported
    // although they already had their default values.
    EXPECT_EQ(recorder.reports.size(), 6u);
    EXPECT_FALSE(generator.runningState());
    // The pan law and the period are left as they were.
    EXPECT_EQ(generator.panType(), 1);
    EXPECT_DOUBLE_EQ(generator.samplePeriod(), 1.0 / 44100);

    recorder.reports.clear();
    generator.setPanType(0);
    generator.setSamplePeriod(1.0 / 48000);
    EXPECT_TRUE(recorder.reports.empty()) << "pan law and period carry no report";
}

TEST(ZEVOGenerator, ObserversRemovedWhileTold)
{
    ZEVOGenerator generator;
    int first = 0, second = 0;
    // The addresses tell the observers apart, not the equal values, so both keys must outlive the
    // registrations.
    const int keyA = 0, keyB = 0;
    generator.addPropertyObserver(&keyA, [&](const std::string&, ZEVOGenerator::Change) {
        ++first;
        generator.removePropertyObserver(&keyB);
    });
    generator.addPropertyObserver(&keyB, [&](const std::string&, ZEVOGenerator::Change) { ++second; });
    generator.setSignalAmplitude(0.2);
    // A single set reports twice. The first callback removes the second observer during the first
    // report, and the second must miss even that one.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST(ZEVOMasterOutput, FullAmplitudeAndNoSignal)
{
    ZEVOMasterOutput master;
    EXPECT_DOUBLE_EQ(master.signalAmplitude(), 1.0);
    EXPECT_DOUBLE_EQ(master.signalScaleFactor(), 1.0);
    master.setRunningState(true);
    // The blocks start with values other than zero, so clearing them would show as well as adding
    // to them.
    std::vector<float> stereo(64, 0.25f), mono(32, -0.5f);
    master.fillBufferChannel1(stereo.data(), stereo.data() + 1, 32, 2);
    master.fillBuffer(mono.data(), 32, 1);
    EXPECT_EQ(stereo, std::vector<float>(64, 0.25f));
    EXPECT_EQ(mono, std::vector<float>(32, -0.5f));
}

TEST(ZEVOGenerator, ScriptPanTypeCodes)
{
    ZEVOGenerator generator;
    tsl::ScriptCommand command("set");
    // The command counts as running while this object lives, which is how the refused code below
    // finds where to put its error.
    tsl::ScriptCommand::Execution running(command);

    EXPECT_TRUE(generator.setScriptPanType(ZEVOFourCharCode("PanL")));
    EXPECT_EQ(generator.panType(), 1);
    EXPECT_EQ(generator.scriptPanType(), ZEVOFourCharCode("PanL"));
    EXPECT_TRUE(generator.setScriptPanType(ZEVOFourCharCode("PanS")));
    EXPECT_EQ(generator.panType(), 0);
    EXPECT_EQ(generator.scriptPanType(), ZEVOFourCharCode("PanS"));
    EXPECT_EQ(command.errorNumber(), 0);

    EXPECT_FALSE(generator.setScriptPanType(ZEVOFourCharCode("PanX")));
    EXPECT_EQ(command.errorNumber(), -1708);
    EXPECT_FALSE(command.errorString().empty());
    EXPECT_EQ(generator.panType(), 0) << "a refused code changes nothing";
    // Any law value other than balance reads back as equal split.
    generator.setPanType(5);
    EXPECT_EQ(generator.scriptPanType(), ZEVOFourCharCode("PanS"));
}

TEST(ZEVOGenerator, ArchiveKeysAndRoundTrip)
{
    ZEVOGenerator generator;
    // Running state, amplitude and pan all differ from their defaults, so a field lost on the way
    // cannot pass by chance.
    generator.setRunningState(true);
    generator.setSignalAmplitude(0.35);
    generator.setPanValue(-0.25);
    generator.setPanType(1);
    generator.setSamplePeriod(1.0 / 96000);

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("generator", &generator);
    const tsl::Data bytes = archiver.encodedData();
    const auto record = gentest::archivedRecord(bytes, "ZEVOGenRunningStateKey");
    const std::vector<std::pair<std::string, std::pair<plist_type, double>>> expected = {
        {"ZEVOGenRunningStateKey", {PLIST_BOOLEAN, 1}},        {"ZEVOGenSignalAmplitudeKey", {PLIST_REAL, 0.35}},
        {"ZEVOGenPanValueKey", {PLIST_REAL, -0.25}},           {"ZEVOGenPanTypeKey", {PLIST_UINT, 1}},
        {"ZEVOGenSamplePeriodKey", {PLIST_REAL, 1.0 / 96000}},
    };
    for (const auto& [key, value] : expected) {
        const auto it = std::find_if(record.begin(), record.end(), [&](const auto& r) { return r.first == key; });
        ASSERT_NE(it, record.end()) << key;
        // The type matters besides the value: running state and pan type both read as 1, but one
        // is a boolean and the other an integer.
        EXPECT_EQ(it->second.type, value.first) << key;
        EXPECT_DOUBLE_EQ(it->second.value, value.second) << key;
    }

    tsl::KeyedUnarchiver unarchiver(bytes);
    auto decoded = unarchiver.decodeOwnedObject<ZEVOGenerator>("generator");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isRestored());
    // The identity travels with the archive; a decoded generator does not get a new one.
    EXPECT_EQ(decoded->uniqueID(), generator.uniqueID());
    EXPECT_TRUE(decoded->runningState());
    EXPECT_DOUBLE_EQ(decoded->signalAmplitude(), 0.35);
    EXPECT_DOUBLE_EQ(decoded->panValue(), -0.25);
    EXPECT_EQ(decoded->panType(), 1);
    EXPECT_DOUBLE_EQ(decoded->samplePeriod(), 1.0 / 96000);
}

TEST(ZEVOMasterOutput, DecodesAsItsOwnClass)
{
    ZEVOMasterOutput master;
    master.setSignalAmplitude(0.5);
    // The base type is asked for, and the class stored in the archive must decide what is built.
    // The 0.5 also shows that decoding replaces the 1.0 a new master output starts with.
    auto decoded = gentest::roundTrip<ZEVOGenerator>(master);
    ASSERT_NE(dynamic_cast<ZEVOMasterOutput*>(decoded.get()), nullptr);
    EXPECT_DOUBLE_EQ(decoded->signalAmplitude(), 0.5);
}

} // namespace
