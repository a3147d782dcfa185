// The LV2 generator: the list of installed generators, hosting by name and
// its refusals, rendering in slices with the pan law, the switch, the
// sample rate, the editor window, the archive, and a fill racing the main
// thread. Plug-ins come from Debian's lv2-examples, swh-lv2 and mda-lv2.

#include "GuardBuffer.h"
#include "ZEVOAUGenerator.h"
#include "ZEVOGeneratorTestSupport.h"

#include "LV2Instance.h"
#include "LV2World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// Before anything makes the shared world: only Debian's plug-in folder, so
// plug-ins a user has installed elsewhere never change the results.
[[maybe_unused]] const bool lv2PathSet = [] {
    // The last argument replaces a value already in the environment. This runs during static
    // initialisation, before any test body; the returned true merely gives the constant a value.
    setenv("LV2_PATH", "/usr/lib/lv2", 1);
    return true;
}();

const char* const kImpulsesName = "Non-bandlimited single-sample impulses";
const char* const kImpulsesURI = "http://plugin.org.uk/swh-plugins/impulse_fc";
const char* const kSinCosName = "Sine + cosine oscillator";
const char* const kOscillatorName = "Analogue Oscillator";
const char* const kOscillatorURI = "http://plugin.org.uk/swh-plugins/analogueOsc";
const char* const kSamplerName = "Exampler"; // requires the worker feature

// Stands in for the editor window and counts how often the generator asks for it to be taken away.
struct ViewRecorder : ZEVOAUViewHost {
    int removals = 0;
    void removeAUView() override { ++removals; }
};

// An interleaved stereo buffer (stride 2) filled with a base value, with a
// guard frame past the end that no fill may touch.
struct StereoBuffer : tsl::test::GuardBuffer<float> {
    // The base is not zero, so a fill that overwrites the buffer instead of adding to it is
    // noticed.
    static constexpr float kBase = 0.25f;
    static constexpr float kGuard = -7.0f;
    // The last argument is the guard size in floats, one stereo frame. Checks over the whole
    // buffer therefore stop at data.end() - 2.
    explicit StereoBuffer(int frames) : GuardBuffer(std::size_t(frames) * 2, kBase, kGuard, 2), frames(frames) {}
    // Offset and count are in frames. Both channel pointers point into the same interleaved data,
    // one float apart, which is why the stride is 2.
    void fill(ZEVOAUGenerator& generator, int offset, int count)
    {
        generator.fillBufferChannel1(&data[std::size_t(offset) * 2], &data[std::size_t(offset) * 2 + 1], count, 2);
    }
    float channel(int c, int frame) const { return data[std::size_t(frame) * 2 + std::size_t(c)]; }
    int frames;
};

// The impulse plug-in at 375 Hz (a phase step of exactly 1/128 at 48 kHz).
void hostImpulses(ZEVOAUGenerator& generator, double rate = 48000)
{
    // The rate is set before the plug-in is hosted, so the instance is created at that rate from
    // the start. A failed ASSERT in this helper returns from the helper only; the calling test
    // carries on.
    ASSERT_TRUE(generator.setSampleRate(rate));
    ASSERT_TRUE(generator.setAUWithCompName(kImpulsesName)) << generator.lastErrorMessage();
    tsl::LV2Instance* unit = generator.currentAU();
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->setParameterValue(unit->parameterIndex("frequency"), 375.0f));
}

// The same plug-in, set up alike, run in one block: the reference output.
std::vector<float> referenceRun(const char* uri, double rate, int frames, float frequency)
{
    // The block size is the whole length, so the reference has no slice boundaries, unlike the
    // generator, which renders at most 512 frames at a time.
    auto unit = tsl::LV2World::shared().instantiate(uri, rate, frames);
    // A frequency of 0 leaves the plug-in's default in place. Making a std::string compares the
    // text of the URI rather than the pointers.
    if (frequency > 0)
        unit->setParameterValue(unit->parameterIndex(uri == std::string(kImpulsesURI) ? "frequency" : "freq"),
                                frequency);
    unit->activate();
    unit->run(frames);
    // The samples are copied out because the instance and its output buffer go away when this
    // function returns.
    return std::vector<float>(unit->audioOutput(0), unit->audioOutput(0) + frames);
}

TEST(ZEVOAUGenerator, ListsTheInstalledGenerators)
{
    ZEVOAUGenerator generator;
    const int count = generator.getAUCompCount();
    EXPECT_EQ(count, int(tsl::LV2World::shared().generators().size()));
    EXPECT_EQ(count, componentCountForAUType(kZEVOAUTypeGenerator));
    ASSERT_GT(count, 3);

    for (int i = 0; i < count; ++i)
        EXPECT_NE(generator.getAUCompNameAtIndex(i), kSamplerName) << "a plug-in this host cannot run is not offered";
    const int impulses = generator.getCompIndexWithName(kImpulsesName);
    EXPECT_EQ(generator.getAUCompNameAtIndex(impulses), kImpulsesName);
    EXPECT_EQ(generator.getAUCompDescAtIndex(impulses),
              (ZEVOAUComponentDescription {kZEVOAUTypeGenerator, kImpulsesURI}));
    EXPECT_EQ(generator.getDescWithCompName(kImpulsesName).pluginURI, kImpulsesURI);

    // The plain listing functions give the same records, in the same order.
    std::vector<ZEVOAUComponent> list(std::size_t(count) + 2);
    // The list has room for two more records than are installed, and the call is told so; the
    // record after the last one must still be empty.
    getComponentsForAUType(kZEVOAUTypeGenerator, list.data(), count + 2);
    EXPECT_EQ(list[std::size_t(impulses)].manufacturerName, "Steve Harris");
    EXPECT_EQ(list[std::size_t(impulses)].componentName, kImpulsesURI);
    EXPECT_TRUE(list[std::size_t(count)].componentName.empty()) << "nothing written past the installed ones";
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(generator.getAUCompNameAtIndex(i), list[std::size_t(i)].displayName());

    // Effects are listed apart; other types list nothing.
    EXPECT_EQ(componentCountForAUType(kZEVOAUTypeEffect), int(tsl::LV2World::shared().effects().size()));
    EXPECT_EQ(componentCountForAUType(ZEVOFourCharCode("auou")), 0);
}

TEST(ZEVOAUGenerator, NamesOutsideTheList)
{
    ZEVOAUGenerator generator;
    generator.getAUCompCount();
    // An unknown name gives index 0, which is also the index of the first plug-in. The index alone
    // cannot tell a match from a miss; setAUWithCompName() is the call that refuses.
    EXPECT_EQ(generator.getCompIndexWithName("No Such Plug-in"), 0);
    EXPECT_EQ(generator.getDescWithCompName("No Such Plug-in"), generator.getAUCompDescAtIndex(0));
    // One below the first index, one past the last and far beyond: each gives an empty name and an
    // empty description.
    for (int index : {-1, generator.getAUCompCount(), 100000}) {
        EXPECT_EQ(generator.getAUCompNameAtIndex(index), "") << index;
        EXPECT_EQ(generator.getAUCompDescAtIndex(index), ZEVOAUComponentDescription {}) << index;
    }
}

struct RefusalCase {
    const char* name;
    const char* message; // a text the message must hold
};

TEST(ZEVOAUGenerator, RefusedNamesKeepTheHostedPlugin)
{
    const std::vector<RefusalCase> cases = {
        {"No Such Plug-in", "\"No Such Plug-in\""},
        {"", "\"\""},
        // Installed but not offered: it needs a feature this host does not give.
        {kSamplerName, "http://lv2plug.in/ns/ext/worker#schedule"},
    };
    for (const RefusalCase& c : cases) {
        ZEVOAUGenerator fresh;
        EXPECT_FALSE(fresh.setAUWithCompName(c.name)) << c.name;
        EXPECT_EQ(fresh.currentAU(), nullptr) << c.name;
        EXPECT_NE(fresh.lastErrorMessage().find(c.message), std::string::npos) << fresh.lastErrorMessage();

        // With a plug-in hosted, it stays, and so does its editor.
        ZEVOAUGenerator hosting;
        ViewRecorder view;
        hosting.setAUViewController(&view);
        ASSERT_TRUE(hosting.setAUWithCompName(kImpulsesName));
        tsl::LV2Instance* before = hosting.currentAU();
        EXPECT_FALSE(hosting.setAUWithCompName(c.name)) << c.name;
        // Comparing pointers shows that the very same instance is kept, with its parameters and
        // signal state, and not another instance of the same plug-in.
        EXPECT_EQ(hosting.currentAU(), before) << c.name;
        // The view was registered before the first plug-in was hosted, so this count covers that
        // hosting as well as the refusal.
        EXPECT_EQ(view.removals, 0) << c.name;
        EXPECT_NE(hosting.getInfoString().find(kImpulsesName), std::string::npos);
    }
}

TEST(ZEVOAUGenerator, EmptyListHostsNothing)
{
    // mkdtemp() writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/tessaline-lv2-empty-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    {
        // The generator is declared after the world it is given and so is destroyed before it. The
        // inner block ends both before the folder is removed.
        tsl::LV2World empty(folder);
        ZEVOAUGenerator generator(empty);
        EXPECT_EQ(generator.getAUCompCount(), 0);
        EXPECT_EQ(generator.getCompIndexWithName(kImpulsesName), 0);
        EXPECT_EQ(generator.getDescWithCompName(kImpulsesName), ZEVOAUComponentDescription {});
        EXPECT_EQ(generator.getAUCompNameAtIndex(0), "");
        EXPECT_FALSE(generator.setAUWithCompName(kImpulsesName));
        EXPECT_EQ(generator.currentAU(), nullptr);
        EXPECT_NE(generator.lastErrorMessage().find("No LV2 generator plug-in is installed"), std::string::npos)
            << generator.lastErrorMessage();
        EXPECT_EQ(generator.getInfoString(), "Name: \t\t\nManufacturer: \t\nComponent: \t\n");

        // Switching on with nothing hosted must be harmless: the fill leaves the base value in
        // every frame.
        generator.setRunningState(true);
        StereoBuffer buffer(64);
        buffer.fill(generator, 0, 64);
        EXPECT_TRUE(
            std::all_of(buffer.data.begin(), buffer.data.end() - 2, [](float v) { return v == StereoBuffer::kBase; }));
    }
    std::filesystem::remove_all(folder);
}

struct PanCase {
    int panType;
    double amplitude, pan, gain1, gain2;
};

// 1000 frames asked at once are rendered as 512 + 488 and match one run of
// 1000 frames of the same plug-in, scaled by the pan law and added.
TEST(ZEVOAUGenerator, RendersInSlicesWithThePanLaw)
{
    // With type 1 (balance) one side keeps the full amplitude and the other is reduced: 0.5 at pan
    // -0.5 gives 0.5 and 0.5 * (1 - 0.5) = 0.25. With type 0 (split) the amplitude is shared: 0.5
    // at pan 0 gives 0.25 to each side, and 0.8 at pan -1 gives 0.8 and 0.
    const std::vector<PanCase> cases = {
        {1, 0.5, -0.5, 0.5, 0.25},
        {1, 0.5, 1.0, 0.0, 0.5},
        {0, 0.5, 0.0, 0.25, 0.25},
        {0, 0.8, -1.0, 0.8, 0.0},
    };
    const auto reference = referenceRun(kImpulsesURI, 48000, 1000, 375.0f);
    // Checks the reference itself before anything is compared with it. A step of 1/128 puts
    // impulses at 129, 257, 385, 513, 641, 769 and 897. The second slice starts at frame 512, so
    // an oscillator restarted or a frame lost there would move the impulse at 513.
    ASSERT_EQ(std::count(reference.begin(), reference.end(), 1.0f), 7) << "impulses every 128 samples";
    ASSERT_EQ(reference[513], 1.0f) << "one impulse just after the slice boundary";
    for (const PanCase& c : cases) {
        ZEVOAUGenerator generator;
        hostImpulses(generator);
        generator.setPanType(c.panType);
        generator.setSignalAmplitude(c.amplitude);
        generator.setPanValue(c.pan);
        generator.setRunningState(true);
        ASSERT_TRUE(generator.isOn());
        EXPECT_EQ(generator.maxAUFrameSize(), 512);

        StereoBuffer buffer(1000);
        buffer.fill(generator, 0, 1000);
        // sampleTime() adds up the frames rendered over both slices, while inDataLength() is the
        // length that was asked for, not the 488 of the last slice.
        EXPECT_EQ(generator.sampleTime(), 1000);
        EXPECT_EQ(generator.inDataLength(), 1000);
        EXPECT_TRUE(buffer.guardIntact());
        for (int i = 0; i < 1000; ++i) {
            ASSERT_FLOAT_EQ(buffer.channel(0, i), float(StereoBuffer::kBase + reference[std::size_t(i)] * c.gain1))
                << i;
            ASSERT_FLOAT_EQ(buffer.channel(1, i), float(StereoBuffer::kBase + reference[std::size_t(i)] * c.gain2))
                << i;
        }
    }
}

TEST(ZEVOAUGenerator, RequestsOfAnyLengthContinueTheSignal)
{
    // The lengths sit just below, at and just above the 512-frame slice, plus a single frame and
    // several slices at once. They add up to 4098, so any sample dropped or repeated between
    // requests shifts everything after it.
    const std::vector<int> requests = {1, 511, 512, 513, 1024, 1500, 37};
    int total = 0;
    for (int n : requests)
        total += n;
    // Frequency 0 keeps the oscillator's default, as the generator below does, so both start from
    // the same settings.
    const auto reference = referenceRun(kOscillatorURI, 48000, total, 0);

    ZEVOAUGenerator generator;
    ASSERT_TRUE(generator.setSampleRate(48000));
    ASSERT_TRUE(generator.setAUWithCompName(kOscillatorName));
    generator.setPanType(ZEVOGenerator::kPanTypeBalance);
    generator.setSignalAmplitude(1.0);
    generator.setRunningState(true);
    StereoBuffer buffer(total);
    int offset = 0;
    for (int n : requests) {
        buffer.fill(generator, offset, n);
        offset += n;
    }
    EXPECT_EQ(generator.sampleTime(), total);
    EXPECT_TRUE(buffer.guardIntact());
    for (int i = 0; i < total; ++i) {
        // A mono plug-in plays into both channels.
        ASSERT_FLOAT_EQ(buffer.channel(0, i), StereoBuffer::kBase + reference[std::size_t(i)]) << i;
        ASSERT_FLOAT_EQ(buffer.channel(1, i), StereoBuffer::kBase + reference[std::size_t(i)]) << i;
    }
}

TEST(ZEVOAUGenerator, StereoPluginFeedsTwoChannels)
{
    // The sine output starts at 0 and the cosine output at 1.
    ZEVOAUGenerator generator;
    ASSERT_TRUE(generator.setSampleRate(48000));
    ASSERT_TRUE(generator.setAUWithCompName(kSinCosName));
    generator.setPanType(ZEVOGenerator::kPanTypeBalance);
    generator.setSignalAmplitude(0.5);
    generator.setRunningState(true);
    StereoBuffer buffer(4);
    buffer.fill(generator, 0, 4);
    EXPECT_FLOAT_EQ(buffer.channel(0, 0), StereoBuffer::kBase);
    // The cosine starts at 1, so the right channel gets 1 * 0.5 on top of the base. If one output
    // fed both channels, the two first samples would be equal.
    EXPECT_FLOAT_EQ(buffer.channel(1, 0), StereoBuffer::kBase + 0.5f);
}

TEST(ZEVOAUGenerator, SwitchedOffAddsNothingButNotesTheLength)
{
    ZEVOAUGenerator generator;
    hostImpulses(generator);
    EXPECT_FALSE(generator.isOn());
    EXPECT_FALSE(generator.isGraphRunning());
    EXPECT_FALSE(generator.currentAU()->isActive());
    StereoBuffer buffer(300);
    buffer.fill(generator, 0, 300);
    // A fill while switched off still records the length asked for, but the sample time does not
    // move.
    EXPECT_EQ(generator.inDataLength(), 300);
    EXPECT_EQ(generator.sampleTime(), 0);
    EXPECT_TRUE(
        std::all_of(buffer.data.begin(), buffer.data.end() - 2, [](float v) { return v == StereoBuffer::kBase; }));

    // On: the graph runs and the plug-in is active; off again: both stop.
    generator.setRunningState(true);
    EXPECT_TRUE(generator.isOn());
    EXPECT_TRUE(generator.currentAU()->isActive());
    buffer.fill(generator, 0, 300);
    EXPECT_EQ(generator.sampleTime(), 300);
    generator.setRunningState(false);
    EXPECT_FALSE(generator.isOn());
    EXPECT_FALSE(generator.isGraphRunning());
    EXPECT_FALSE(generator.currentAU()->isActive());
    // A new start counts from 0 again.
    generator.setRunningState(true);
    // Read before any further fill: the 300 frames of the previous run are cleared by the start
    // itself.
    EXPECT_EQ(generator.sampleTime(), 0);
}

TEST(ZEVOAUGenerator, ReplacingAPluginClearsItsEditorAndPlaysTheNewOne)
{
    ZEVOAUGenerator generator;
    ViewRecorder view;
    generator.setAUViewController(&view);
    gentest::ChangeRecorder changes(generator);
    hostImpulses(generator);
    EXPECT_EQ(view.removals, 0) << "nothing to remove before the first plug-in";
    generator.setRunningState(true);

    ASSERT_TRUE(generator.setAUWithCompName(kOscillatorName));
    EXPECT_EQ(view.removals, 1);
    // One notice for each hosting: the first plug-in and its replacement.
    EXPECT_EQ(changes.properties(), (std::vector<std::string> {"currentAU", "currentAU"}));
    EXPECT_EQ(generator.currentAU()->plugin().uri, kOscillatorURI);
    // The replacement keeps the switch on, so the caller does not have to start the generator
    // again.
    EXPECT_TRUE(generator.isOn());
    StereoBuffer buffer(256);
    buffer.fill(generator, 0, 256);
    EXPECT_TRUE(std::any_of(buffer.data.begin(), buffer.data.end() - 2, [](float v) {
        return v != StereoBuffer::kBase;
    })) << "the new plug-in plays at once in a running graph";
    EXPECT_EQ(generator.getInfoString(),
              std::string("Name: \t\t") + kOscillatorName + "\nManufacturer: \tSteve Harris\nComponent: \t"
                  + kOscillatorURI + "\n");

    // A fresh generator (initData) hosts nothing and tells the editor.
    generator.initData();
    // Resetting counts as removing a hosted plug-in, so the editor is told a second time.
    EXPECT_EQ(view.removals, 2);
    EXPECT_EQ(generator.currentAU(), nullptr);
    EXPECT_FALSE(generator.isOn());
}

TEST(ZEVOAUGenerator, NewSampleRateHostsThePluginAgainWithItsSettings)
{
    ZEVOAUGenerator generator;
    // 0.0 stands for a rate that has not been set yet.
    EXPECT_EQ(generator.sampleRate(), 0.0);
    // Hosted before any rate is known: the default rate.
    ASSERT_TRUE(generator.setAUWithCompName(kImpulsesName));
    EXPECT_EQ(generator.currentAU()->sampleRate(), ZEVOAUGenerator::kDefaultSampleRate);
    generator.currentAU()->setParameterValue(0, 375.0f);

    ViewRecorder view;
    generator.setAUViewController(&view);
    generator.setRunningState(true);
    // A new rate means a new instance. The parameter value has to be carried over from the old one
    // and the switch must stay on, both of which are checked below.
    ASSERT_TRUE(generator.setSampleRate(96000));
    EXPECT_DOUBLE_EQ(generator.sampleRate(), 96000);
    EXPECT_DOUBLE_EQ(generator.samplePeriod(), 1.0 / 96000);
    ASSERT_NE(generator.currentAU(), nullptr);
    EXPECT_EQ(generator.currentAU()->sampleRate(), 96000);
    EXPECT_FLOAT_EQ(generator.currentAU()->parameterValue(0), 375.0f);
    EXPECT_EQ(view.removals, 1) << "the editor showed the instance that went away";
    EXPECT_TRUE(generator.isOn());

    // 375 Hz at 96 kHz: a step of 1/256.
    generator.setSignalAmplitude(1.0);
    generator.setPanType(ZEVOGenerator::kPanTypeBalance);
    StereoBuffer buffer(600);
    buffer.fill(generator, 0, 600);
    // Any sample that differs from the base is an impulse, since the fill only adds. At a step of
    // 1/256 they fall at 257 and 513; the next would be at 769, past the 600 frames.
    std::vector<int> impulses;
    for (int i = 0; i < 600; ++i)
        if (buffer.channel(0, i) != StereoBuffer::kBase)
            impulses.push_back(i);
    EXPECT_EQ(impulses, (std::vector<int> {257, 513}));

    // Rates that are not positive change nothing.
    for (double bad : {0.0, -48000.0, std::nan("")}) {
        EXPECT_FALSE(generator.setSampleRate(bad)) << bad;
        EXPECT_DOUBLE_EQ(generator.sampleRate(), 96000) << bad;
        EXPECT_FALSE(generator.lastErrorMessage().empty());
    }
    EXPECT_EQ(generator.currentAU()->sampleRate(), 96000);
}

TEST(ZEVOAUGenerator, ArchivesTheBaseSettingsOnly)
{
    ZEVOAUGenerator generator;
    hostImpulses(generator, 48000);
    generator.setSignalAmplitude(0.3);
    generator.setPanValue(0.5);
    generator.setPanType(1);
    generator.setRunningState(true);

    tsl::KeyedArchiver archiver;
    archiver.encodeObject("generator", &generator);
    const auto record = gentest::archivedRecord(archiver.encodedData(), "ZEVOGenRunningStateKey");
    std::vector<std::string> keys;
    // Searching backwards from position 0 can match only at the start, so this keeps the keys that
    // begin with the prefix. They are sorted so that their order in the record does not matter.
    for (const auto& [key, value] : record)
        if (key.rfind("ZEVOGen", 0) == 0)
            keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string> {"ZEVOGenPanTypeKey", "ZEVOGenPanValueKey", "ZEVOGenRunningStateKey",
                                         "ZEVOGenSamplePeriodKey", "ZEVOGenSignalAmplitudeKey"}));

    auto decoded = gentest::roundTrip(generator);
    ASSERT_NE(decoded, nullptr);
    EXPECT_TRUE(decoded->runningState());
    // runningState() is the stored setting; isOn() also needs a started graph, and decoding starts
    // none.
    EXPECT_FALSE(decoded->isOn()) << "switched on, but its graph has not started";
    EXPECT_DOUBLE_EQ(decoded->signalAmplitude(), 0.3);
    EXPECT_DOUBLE_EQ(decoded->panValue(), 0.5);
    EXPECT_EQ(decoded->panType(), 1);
    EXPECT_DOUBLE_EQ(decoded->samplePeriod(), 1.0 / 48000);
    // The sample period comes back from the archive, but the hosting rate does not follow from it
    // and must be set again before a plug-in is hosted.
    EXPECT_EQ(decoded->sampleRate(), 0.0);
    EXPECT_EQ(decoded->currentAU(), nullptr);

    // As the tool restores it: the rate, the plug-in by name, off and on.
    ASSERT_TRUE(decoded->setSampleRate(48000));
    ASSERT_TRUE(decoded->setAUWithCompName(kImpulsesName));
    // The decoded setting is already true while the graph is stopped. Going through false makes
    // the next call a real change, after which isOn() holds.
    decoded->setRunningState(false);
    decoded->setRunningState(true);
    EXPECT_TRUE(decoded->isOn());
    StereoBuffer buffer(200);
    buffer.fill(*decoded, 0, 200);
    EXPECT_EQ(decoded->sampleTime(), 200);
}

// The tool's audio thread keeps filling while the main thread switches,
// replaces the plug-in and changes the rate.
TEST(ZEVOAUGenerator, FillRacesMainThreadChanges)
{
    ZEVOAUGenerator generator;
    hostImpulses(generator);
    generator.setRunningState(true);
    std::atomic<bool> stop {false};
    std::atomic<long> fills {0};
    std::thread audio([&] {
        // The buffer belongs to the audio thread alone. At 700 frames each fill needs two slices,
        // 512 + 188, which leaves a boundary within a single fill.
        StereoBuffer buffer(700);
        while (!stop.load()) {
            if (generator.isOn())
                buffer.fill(generator, 0, 700);
            // Counted even when the generator is off and nothing was filled; otherwise the wait in
            // the main thread could hang.
            fills.fetch_add(1);
        }
    });
    for (int round = 0; round < 20; ++round) {
        // The divisors 2, 3 and 4 make the plug-in, the rate and the switch change in different
        // rounds, so they meet in varying combinations. Each round ends switched on.
        ASSERT_TRUE(generator.setAUWithCompName(round % 2 ? kImpulsesName : kOscillatorName));
        ASSERT_TRUE(generator.setSampleRate(round % 3 ? 48000 : 44100));
        generator.setRunningState(round % 4 != 0);
        generator.setRunningState(true);
        const long seen = fills.load();
        // The first pass counted may have begun before the changes above, so waiting for two
        // ensures that at least one whole pass ran after them.
        while (fills.load() < seen + 2)
            std::this_thread::yield();
    }
    stop.store(true);
    // The thread uses the generator and both atomics by reference, so it must have ended before
    // they go out of scope.
    audio.join();
    EXPECT_TRUE(generator.isOn());
}

} // namespace
