// The system object, device identity, listeners and stream formats.

#include "ListenerLog.h"
#include "LoopbackFixture.h"

#include "CAHALAudioStream.h"
#include "CAHALAudioSystemObject.h"
#include "LoopbackDevice.h"

using namespace tsl;
using namespace tsl::testing;
using namespace tsl::test;

namespace {

// Makes no device of its own: tests either use the built-in one or add one and remove it at their
// end. The flush delivers notices left from earlier tests before new listeners are registered.
class HardwareObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        useLoopbackOnlyProcess();
        AudioHardware::instance().flushNotifications();
    }
};

TEST_F(HardwareObjects, BuiltInLoopbackIsAlwaysListed)
{
    CAHALAudioSystemObject system;
    ASSERT_GE(system.GetNumberAudioDevices(), 1u);
    const AudioObjectID id = system.GetAudioDeviceForUID(kLoopbackDeviceUID);
    ASSERT_NE(id, kAudioObjectUnknown);
    CAHALAudioDevice d(id);
    EXPECT_EQ(d.CopyName(), "Tessaline Loopback");
    EXPECT_EQ(d.CopyManufacturer(), "Tessaline");
    ASSERT_TRUE(d.HasModelUID());
    EXPECT_EQ(d.CopyModelUID(), kLoopbackModelUID);
    EXPECT_EQ(d.GetTotalNumberChannels(true), 8u);
    EXPECT_EQ(d.GetTotalNumberChannels(false), 8u);
    EXPECT_EQ(d.GetNumberStreams(true), 1u);
    // A stream index past the end answers with the unknown object, whereas the device index below
    // throws.
    EXPECT_NE(d.GetStreamByIndex(false, 0), kAudioObjectUnknown);
    EXPECT_EQ(d.GetStreamByIndex(false, 1), kAudioObjectUnknown);
    EXPECT_TRUE(CAHALAudioStream(d.GetStreamByIndex(true, 0)).IsInput());
    EXPECT_FALSE(CAHALAudioStream(d.GetStreamByIndex(false, 0)).IsInput());

    const auto all = system.GetAudioDevices();
    EXPECT_EQ(all.size(), system.GetNumberAudioDevices());
    EXPECT_EQ(system.GetAudioDeviceAtIndex(0), all[0]);
    // The size itself is the first index out of range.
    EXPECT_THROW(system.GetAudioDeviceAtIndex(std::uint32_t(all.size())), AudioHardwareError);
    // The built-in device can't be unplugged, which is what keeps the list from ever becoming
    // empty.
    EXPECT_THROW(AudioHardware::instance().removeLoopbackDevice(id), AudioHardwareError);
    EXPECT_THROW(CAHALAudioDevice(0xDEAD).CopyName(), AudioHardwareError);
    // A stream identifier is not a device, nor the other way round.
    EXPECT_THROW(CAHALAudioDevice(d.GetStreamByIndex(true, 0)).CopyName(), AudioHardwareError);
    EXPECT_THROW(CAHALAudioStream(id).GetCurrentVirtualFormat(), AudioHardwareError);
}

TEST_F(HardwareObjects, PluggingDevicesInAndOutChangesTheListInOrder)
{
    auto& hw = AudioHardware::instance();
    CAHALAudioSystemObject system;
    ListenerLog log;
    const AudioObjectPropertyAddress devices {kAudioSelectorDevices, kAudioScopeAny, kAudioElementAny};
    system.AddPropertyListener(devices, &ListenerLog::proc, &log);
    // All later checks are relative to this list, so the test doesn't depend on how many devices
    // are present already.
    const auto before = system.GetAudioDevices();
    const AudioObjectID a = hw.addLoopbackDevice("A", "plug-A", 1, 0);
    const AudioObjectID b = hw.addLoopbackDevice("B", "plug-B", 0, 1);
    auto now = system.GetAudioDevices();
    ASSERT_EQ(now.size(), before.size() + 2);
    // New devices are appended, so the two sit at the end in the order in which they were added.
    EXPECT_EQ(now[now.size() - 2], a);
    EXPECT_EQ(now.back(), b);
    EXPECT_EQ(CAHALAudioDevice(a).CopyDeviceUID(), "plug-A");
    hw.removeLoopbackDevice(a);
    // Taking out the earlier of the two must close the gap without disturbing the later one.
    now = system.GetAudioDevices();
    EXPECT_EQ(now.back(), b);
    EXPECT_EQ(now.size(), before.size() + 1);
    hw.removeLoopbackDevice(b);
    EXPECT_EQ(system.GetAudioDevices(), before);
    // Two additions and two removals, each announced once, make four. The device plugged in again
    // below comes after this count.
    EXPECT_EQ(log.count(kAudioSelectorDevices), 4);
    // A device that comes back gets a new identifier: stale accessors never
    // reach it.
    const AudioObjectID again = hw.addLoopbackDevice("A", "plug-A", 1, 0);
    EXPECT_NE(again, a);
    EXPECT_THROW(CAHALAudioDevice(a).CopyName(), AudioHardwareError);
    hw.removeLoopbackDevice(again);
    system.RemovePropertyListener(devices, &ListenerLog::proc, &log);
}

TEST(PropertyAddress, WildcardsMatchOnEitherSide)
{
    const std::uint32_t nsrt = kAudioSelectorNominalSampleRate, slay = kAudioSelectorStreamConfiguration;
    // Each row pairs a listener's address with a changed one. The three mismatches differ in
    // scope, element and selector in turn, with everything else matching. The last row puts the
    // wildcards on the changed side, where they have to work just as well.
    struct Case {
        AudioObjectPropertyAddress pattern, changed;
        bool matches;
    } cases[] = {
        {{nsrt, kAudioScopeGlobal, 0}, {nsrt, kAudioScopeGlobal, 0}, true},
        {{kAudioSelectorAny, kAudioScopeAny, kAudioElementAny}, {slay, kAudioScopeInput, 3}, true},
        {{slay, kAudioScopeAny, kAudioElementAny}, {slay, kAudioScopeOutput, 0}, true},
        {{slay, kAudioScopeInput, kAudioElementAny}, {slay, kAudioScopeOutput, 0}, false},
        {{nsrt, kAudioScopeAny, 0}, {nsrt, kAudioScopeGlobal, 1}, false},
        {{nsrt, kAudioScopeAny, kAudioElementAny}, {slay, kAudioScopeGlobal, 0}, false},
        {{nsrt, kAudioScopeGlobal, 0}, {kAudioSelectorAny, kAudioScopeAny, kAudioElementAny}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(propertyAddressMatches(c.pattern, c.changed), c.matches)
            << std::hex << c.pattern.mSelector << " " << c.changed.mSelector;
}

TEST_F(HardwareObjects, ListenersHearTheirAddressesOnceAndNothingAfterRemoval)
{
    auto& hw = AudioHardware::instance();
    const AudioObjectID id = hw.addLoopbackDevice("L", "listen", 2, 2);
    CAHALAudioDevice d(id);
    ListenerLog rates, volumes;
    const AudioObjectPropertyAddress rateAddr {kAudioSelectorNominalSampleRate, kAudioScopeAny, kAudioElementAny};
    const AudioObjectPropertyAddress volAddr {kAudioSelectorVolumeScalar, kAudioScopeOutput, kAudioElementAny};
    d.AddPropertyListener(rateAddr, &ListenerLog::proc, &rates);
    d.AddPropertyListener(rateAddr, &ListenerLog::proc, &rates); // the same registration again
    d.AddPropertyListener(volAddr, &ListenerLog::proc, &volumes);

    d.SetNominalSampleRate(96000);
    d.SetVolumeControlScalarValue(kAudioScopeOutput, 2, 0.5f);
    d.SetVolumeControlScalarValue(kAudioScopeInput, 1, 0.5f); // other scope: not heard
    const auto heardRates = rates.heard();
    // Stops the test here if the count is wrong, because the next lines index the first entry. One
    // entry also shows that registering twice doesn't deliver twice.
    ASSERT_EQ(heardRates.size(), 1u);
    EXPECT_EQ(heardRates[0].object, id);
    EXPECT_EQ(heardRates[0].address.mElement, kAudioElementMaster);
    const auto heardVolumes = volumes.heard();
    ASSERT_EQ(heardVolumes.size(), 1u);
    EXPECT_EQ(heardVolumes[0].address.mScope, kAudioScopeOutput);
    // The element names the channel that changed, even though the listener asked for any element.
    EXPECT_EQ(heardVolumes[0].address.mElement, 2u);

    d.RemovePropertyListener(rateAddr, &ListenerLog::proc, &rates);
    d.RemovePropertyListener(rateAddr, &ListenerLog::proc, &rates); // absent: harmless
    d.SetNominalSampleRate(48000);
    // The query flushes first, so a count that stays at 1 after another rate change means the
    // removal took effect, not that the notice is late.
    EXPECT_EQ(rates.heard().size(), 1u);
    d.RemovePropertyListener(volAddr, &ListenerLog::proc, &volumes);
    hw.removeLoopbackDevice(id);
}

TEST_F(HardwareObjects, ListenerMayRemoveItselfAndAddOthersWhileCalled)
{
    auto& hw = AudioHardware::instance();
    const AudioObjectID id = hw.addLoopbackDevice("S", "self-removing", 2, 2);
    // Changes the listener list from inside a delivery. Code that held a plain mutex during the
    // call, or walked the live list, could deadlock or lose its place here.
    struct SelfRemover {
        AudioObjectID device = 0;
        ListenerLog added;
        std::atomic<int> calls {0};
        static int proc(AudioObjectID, std::uint32_t, const AudioObjectPropertyAddress*, void* c)
        {
            auto* self = static_cast<SelfRemover*>(c);
            self->calls.fetch_add(1);
            const AudioObjectPropertyAddress all {kAudioSelectorAny, kAudioScopeAny, kAudioElementAny};
            // The callback builds its own accessor from the stored identifier, since the client
            // pointer is all it has of the test's state.
            CAHALAudioDevice d(self->device);
            d.RemovePropertyListener(all, &SelfRemover::proc, self);
            d.AddPropertyListener(all, &ListenerLog::proc, &self->added);
            return 0;
        }
    } remover;
    // Must be set before the listener is registered, because the callback reads it on another
    // occasion than this one and has no other way to the device.
    remover.device = id;
    CAHALAudioDevice d(id);
    const AudioObjectPropertyAddress all {kAudioSelectorAny, kAudioScopeAny, kAudioElementAny};
    d.AddPropertyListener(all, &SelfRemover::proc, &remover);
    d.SetNominalSampleRate(44100);
    // The first notice has to be delivered, and the listeners swapped, before the second rate
    // change is posted. Without this flush the second could be posted while the old registration
    // still stands.
    AudioHardware::instance().flushNotifications();
    d.SetNominalSampleRate(88200);
    AudioHardware::instance().flushNotifications();
    EXPECT_EQ(remover.calls.load(), 1);
    // The new listener hears the change to 88200 only. The notice during which it was added must
    // not reach it as well.
    EXPECT_EQ(remover.added.count(kAudioSelectorNominalSampleRate), 1);
    // The remover has already withdrawn itself, so only the listener it added is left to take out
    // before both go out of scope.
    d.RemovePropertyListener(all, &ListenerLog::proc, &remover.added);
    hw.removeLoopbackDevice(id);
}

TEST(StreamDescription, ZeroFieldsAreWildcardsButFlagsAreExact)
{
    const auto f48 = CAStreamBasicDescription::floatFormat(48000, 2);
    auto f0 = CAStreamBasicDescription::floatFormat(0, 2);
    // A rate of 0 matches any rate, and on the next line a channel count of 0 matches any count;
    // two non-zero values must agree.
    EXPECT_TRUE(CAStreamBasicDescription::IsEqual(f48, f0));
    EXPECT_TRUE(CAStreamBasicDescription::IsEqual(f48, CAStreamBasicDescription::floatFormat(48000, 0)));
    EXPECT_FALSE(CAStreamBasicDescription::IsEqual(f48, CAStreamBasicDescription::floatFormat(44100, 2)));
    EXPECT_FALSE(CAStreamBasicDescription::IsEqual(f48, CAStreamBasicDescription::floatFormat(48000, 4)));
    EXPECT_FALSE(CAStreamBasicDescription::IsEqual(f48, CAStreamBasicDescription::integerFormat(48000, 2, 32)));
    auto bigEndian = f48;
    // Changes nothing but one flag, so the mismatch can come only from the flags.
    bigEndian.mFormatFlags |= kAudioFormatFlagIsBigEndian;
    EXPECT_FALSE(CAStreamBasicDescription::IsEqual(f48, bigEndian));
    // Samples are packed: 2 channels of 24 bits make 2 × 3 = 6 bytes per frame. Padding each
    // sample to 4 bytes would give 8.
    EXPECT_EQ(CAStreamBasicDescription::integerFormat(0, 2, 24).mBytesPerFrame, 6u);
}

TEST(StreamDescription, SimpleNamesDescribeTheFormat)
{
    using D = CAStreamBasicDescription;
    // The rate is set but left out of the text; it appears only when the third argument asks for
    // it, as on the next line. The second argument selects the short form.
    EXPECT_EQ(D::GetSimpleName(D::floatFormat(48000, 8), false), "8 ch, 32-bit float");
    EXPECT_EQ(D::GetSimpleName(D::integerFormat(44100, 2, 16), false, true), "44100 Hz, 2 ch, 16-bit signed integer");
    EXPECT_EQ(D::GetSimpleName(D::integerFormat(0, 2, 24), true), "2ch 24i");
    // A format other than PCM is named by its four-character code, with no sample width.
    D ac3;
    ac3.mFormatID = kAudioFormatAC3;
    ac3.mChannelsPerFrame = 6;
    EXPECT_EQ(D::GetSimpleName(ac3, false), "'ac-3', 6 ch");
}

TEST_F(HardwareObjects, LoopbackStreamsOfferFloatAnd24And16BitAtEveryRate)
{
    CAHALAudioDevice d(AudioHardware::instance().builtInLoopbackDevice());
    CAHALAudioStream in(d.GetStreamByIndex(true, 0));
    EXPECT_EQ(in.GetNumberChannels(), 8u);
    const auto formats = in.GetAvailablePhysicalFormats();
    // Three sample formats at each of the six rates make 18 entries.
    ASSERT_EQ(formats.size(), 18u);
    EXPECT_EQ(in.GetNumberAvailablePhysicalFormats(), 18u);
    // With their rates set to 0 they fall into three distinct formats.
    std::vector<CAStreamBasicDescription> distinct;
    for (const auto& r : formats) {
        CAStreamBasicDescription f = r.mFormat;
        // Every entry stands for a single rate, so its format must carry the one that its range
        // begins with.
        EXPECT_EQ(f.mSampleRate, r.mSampleRateRange.mMinimum);
        // Without this, entries that differ only in rate would count as distinct. New ones are
        // appended as they are met, so the list keeps the order of first appearance, which the
        // check on the second entry relies on.
        f.mSampleRate = 0;
        if (std::none_of(distinct.begin(), distinct.end(), [&](const auto& x) { return x == f; }))
            distinct.push_back(f);
    }
    ASSERT_EQ(distinct.size(), 3u);
    EXPECT_EQ(distinct[1].mBitsPerChannel, 24u);
    EXPECT_THROW(in.GetAvailablePhysicalFormatByIndex(18), AudioHardwareError);

    const auto virt = in.GetCurrentVirtualFormat();
    // The virtual format follows the device's rate and stays floating point, whichever physical
    // formats are on offer.
    EXPECT_EQ(virt.mSampleRate, d.GetNominalSampleRate());
    EXPECT_TRUE(virt.mFormatFlags & kAudioFormatFlagIsFloat);
    EXPECT_EQ(virt.mChannelsPerFrame, 8u);
}

TEST_F(HardwareObjects, SettingAPhysicalFormatChecksItAndMaySetTheRate)
{
    auto& hw = AudioHardware::instance();
    const AudioObjectID id = hw.addLoopbackDevice("F", "formats", 2, 2);
    CAHALAudioDevice d(id);
    CAHALAudioStream out(d.GetStreamByIndex(false, 0));
    ListenerLog log;
    out.AddPropertyListener({kAudioSelectorPhysicalFormat, kAudioScopeAny, kAudioElementAny}, &ListenerLog::proc, &log);

    // The format is set on one stream, but its rate applies to the whole device.
    out.SetCurrentPhysicalFormat(CAStreamBasicDescription::integerFormat(176400, 2, 24));
    EXPECT_EQ(d.GetNominalSampleRate(), 176400.0);
    const auto now = out.GetCurrentPhysicalFormat();
    EXPECT_EQ(now.mBitsPerChannel, 24u);
    EXPECT_EQ(now.mSampleRate, 176400.0);
    // At least one, since a single call changes both the sample format and the rate; the test
    // doesn't fix how many notices that takes.
    EXPECT_GE(log.count(kAudioSelectorPhysicalFormat), 1);

    // Refused: another channel count, 8-bit, an unknown rate, a non-PCM format.
    CAStreamBasicDescription ac3;
    ac3.mFormatID = kAudioFormatAC3;
    // The conversions give the list a single element type. The first two formats carry rate 0, so
    // the channel count or the sample width is what gets them refused.
    for (const AudioStreamBasicDescription& f :
         {AudioStreamBasicDescription(CAStreamBasicDescription::integerFormat(0, 4, 24)),
          AudioStreamBasicDescription(CAStreamBasicDescription::integerFormat(0, 2, 8)),
          AudioStreamBasicDescription(CAStreamBasicDescription::floatFormat(22050, 2)),
          AudioStreamBasicDescription(ac3)}) {
        EXPECT_THROW(out.SetCurrentPhysicalFormat(f), AudioHardwareError);
        // A refusal must leave both halves of the earlier setting, the 24 bits and the 176400 Hz,
        // as they were.
        EXPECT_EQ(out.GetCurrentPhysicalFormat().mBitsPerChannel, 24u);
        EXPECT_EQ(d.GetNominalSampleRate(), 176400.0);
    }
    out.RemovePropertyListener({kAudioSelectorPhysicalFormat, kAudioScopeAny, kAudioElementAny}, &ListenerLog::proc,
                               &log);
    hw.removeLoopbackDevice(id);
}

TEST_F(HardwareObjects, DataSourcesAndVolumesOfTheLoopback)
{
    auto& hw = AudioHardware::instance();
    const AudioObjectID id = hw.addLoopbackDevice("V", "volumes", 2, 2);
    CAHALAudioDevice d(id);
    ASSERT_TRUE(d.HasDataSourceControl(kAudioScopeInput, 0));
    EXPECT_TRUE(d.DataSourceControlIsSettable(kAudioScopeInput, 0));
    EXPECT_FALSE(d.HasDataSourceControl(kAudioScopeOutput, 0));
    const auto sources = d.GetAvailableDataSources(kAudioScopeInput, 0);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(d.GetNumberAvailableDataSources(kAudioScopeInput, 0), 2u);
    EXPECT_EQ(d.CopyDataSourceNameForID(kAudioScopeInput, 0, sources[0]), "Loopback");
    EXPECT_EQ(d.CopyDataSourceNameForID(kAudioScopeInput, 0, sources[1]), "Muted");
    EXPECT_EQ(d.GetCurrentDataSourceID(kAudioScopeInput, 0), sources[0]);
    d.SetCurrentDataSourceByID(kAudioScopeInput, 0, sources[1]);
    EXPECT_EQ(d.GetCurrentDataSourceID(kAudioScopeInput, 0), sources[1]);
    // A well-formed code that isn't among the listed sources is refused, and the source chosen
    // before stays selected.
    EXPECT_THROW(d.SetCurrentDataSourceByID(kAudioScopeInput, 0, fourCharCode("nope")), AudioHardwareError);
    EXPECT_EQ(d.GetCurrentDataSourceID(kAudioScopeInput, 0), sources[1]);
    // Caught by hand because the status matters too: a scope without a source control is reported
    // as unsupported, not as an empty list.
    try {
        d.GetAvailableDataSources(kAudioScopeOutput, 0);
        ADD_FAILURE();
    } catch (const AudioHardwareError& e) {
        EXPECT_EQ(e.status(), AudioHardwareStatus::UnsupportedOperation);
    }

    // Decibels are 20 · log10(scalar): 0.5 gives -6.0206 and 0.1 gives -20. For 0 the logarithm
    // has no finite value, so -96 stands for silence.
    struct Case {
        float scalar, dB;
    } cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.0f, -96.0f}};
    for (const auto& c : cases) {
        d.SetVolumeControlScalarValue(kAudioScopeOutput, 2, c.scalar);
        EXPECT_NEAR(d.GetVolumeControlDecibelValue(kAudioScopeOutput, 2), c.dB, 1e-3);
        d.SetVolumeControlDecibelValue(kAudioScopeInput, 0, c.dB);
        // The tolerance is tight enough to test the floor: -96 dB taken literally is about
        // 1.58e-5, which lies more than 1e-5 from 0. Only an exact silence, or something closer to
        // it, passes.
        EXPECT_NEAR(d.GetVolumeControlScalarValue(kAudioScopeInput, 0), c.scalar, 1e-5);
    }
    // Finite values out of range are clamped, not refused: 3.0 becomes 1.0 here, and -200 dB below
    // becomes 0.
    d.SetVolumeControlScalarValue(kAudioScopeOutput, 1, 3.0f);
    EXPECT_EQ(d.GetVolumeControlScalarValue(kAudioScopeOutput, 1), 1.0f);
    d.SetVolumeControlDecibelValue(kAudioScopeOutput, 1, -200.0f);
    EXPECT_EQ(d.GetVolumeControlScalarValue(kAudioScopeOutput, 1), 0.0f);
    // The device has two channels, so element 3 has no volume, and the global scope has none
    // either.
    EXPECT_FALSE(d.HasVolumeControl(kAudioScopeOutput, 3));
    EXPECT_FALSE(d.HasVolumeControl(kAudioScopeGlobal, 0));
    EXPECT_THROW(d.SetVolumeControlScalarValue(kAudioScopeOutput, 3, 0.5f), AudioHardwareError);
    // NaN has no nearest valid value to clamp to, so it is refused like a missing control.
    EXPECT_THROW(d.SetVolumeControlScalarValue(kAudioScopeOutput, 1, std::numeric_limits<float>::quiet_NaN()),
                 AudioHardwareError);
    hw.removeLoopbackDevice(id);
}

TEST(LoopbackSettingsFromDefaults, MalformedValuesFallBackAndAreReported)
{
    // Settings are kept in memory, so the test neither depends on the user's stored preferences
    // nor changes them.
    UserDefaults defaults(std::make_unique<MemoryDefaultsStorage>());
    std::vector<std::string> problems;
    auto s = LoopbackSettings::fromUserDefaults(defaults, &problems);
    EXPECT_TRUE(problems.empty());
    // Absent keys take these defaults without being reported; only values that are present and
    // unusable count as problems.
    EXPECT_EQ(s.delay, 0u);
    EXPECT_EQ(s.gain, 1.0);
    EXPECT_TRUE(s.impulseResponse.empty());
    EXPECT_FALSE(s.freeRunning);

    defaults.setObject(tsl::Value("soon"), kLoopbackDelayKey);
    defaults.setObject(tsl::Value("loud"), kLoopbackGainKey);
    // One element that isn't a number spoils the whole response: it is dropped and reported once,
    // rather than used with the remaining taps.
    defaults.setObject(tsl::Array {1.0, "two", 3.0}, kLoopbackImpulseResponseKey);
    defaults.setDouble(-1.0, kLoopbackNoiseRMSKey);
    s = LoopbackSettings::fromUserDefaults(defaults, &problems);
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_EQ(s.delay, 0u);
    EXPECT_EQ(s.gain, 1.0);
    EXPECT_TRUE(s.impulseResponse.empty());
    EXPECT_EQ(s.noiseRMS, 0.0);

    // Emptied so that the next count covers the following call alone.
    problems.clear();
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    defaults.setInteger(std::int64_t(LoopbackSettings::kMaxDelay) * 4, kLoopbackDelayKey);
    defaults.setObject(tsl::Array(LoopbackSettings::kMaxTaps + 10, tsl::Value(0.5)), kLoopbackImpulseResponseKey);
    defaults.setDouble(0.5, kLoopbackGainKey);
    s = LoopbackSettings::fromUserDefaults(defaults, &problems);
    EXPECT_EQ(problems.size(), 3u); // delay and taps cut; noise still bad
    // Values that are merely too large are cut to the limit, unlike malformed ones, which fall
    // back to the default. The gain is valid now and no longer adds a problem.
    EXPECT_EQ(s.delay, LoopbackSettings::kMaxDelay);
    EXPECT_EQ(s.impulseResponse.size(), LoopbackSettings::kMaxTaps);
    EXPECT_EQ(s.gain, 0.5);
}

} // namespace
