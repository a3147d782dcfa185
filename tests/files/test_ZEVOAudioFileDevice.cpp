// The recorder takes its formats from a device stream of the hardware
// layer (the built-in loopback device here), and again after a rate change.
#include "AudioFileTestSupport.h"
#include "TempDir.h"

#include "AudioHardware.h"
#include "CAHALAudioDevice.h"
#include "DefaultsStorage.h"
#include "UserDefaults.h"
#include "ZEVOAudioFile.h"

#include <gtest/gtest.h>

using namespace aftest;
using tsl::test::TempDir;

TEST(ZEVOAudioFileDeviceTest, FilesTakeTheBoundStreamsRate)
{
    tsl::AudioHardware::configure({.portAudio = false});
    tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>());
    const tsl::AudioObjectID device = tsl::AudioHardware::instance().builtInLoopbackDevice();
    const tsl::CAHALAudioDevice hal(device);
    hal.SetNominalSampleRate(96000.0);

    TempDir dir;
    ZEVOAudioFile rec("aif");
    rec.setNumberOfChannels(2);
    rec.setAudioDeviceID(device, true);
    EXPECT_EQ(rec.audioDeviceID(), device);
    const tsl::AudioObjectID input = rec.currentInputStream();
    EXPECT_NE(input, tsl::kAudioObjectUnknown);
    EXPECT_EQ(rec.currentDataCASBD().mSampleRate, 96000.0);
    EXPECT_TRUE(rec.currentDataCASBD().mFormatFlags & tsl::kAudioFormatFlagIsFloat);
    EXPECT_EQ(rec.currentDataCASBD().mChannelsPerFrame, tsl::kLoopbackChannels);
    ASSERT_TRUE(rec.createWithPath(dir / "a.aif"));
    ASSERT_TRUE(rec.close());
    SndfileContent s = readWithSndfile(dir / "a.aif");
    EXPECT_EQ(s.sampleRate, 96000);
    EXPECT_EQ(s.channels, 2); // the recorder's count, not the stream's

    // After a rate change the tool asks again.
    hal.SetNominalSampleRate(44100.0);
    rec.refreshDataFormat();
    ASSERT_TRUE(rec.createWithPath(dir / "b.aif"));
    ASSERT_TRUE(rec.close());
    EXPECT_EQ(readWithSndfile(dir / "b.aif").sampleRate, 44100);

    rec.setAudioDeviceID(device, false);
    EXPECT_NE(rec.currentInputStream(), tsl::kAudioObjectUnknown);
    EXPECT_NE(rec.currentInputStream(), input);

    // A device that is not there leaves no stream and the formats as they were.
    rec.setAudioDeviceID(987654, true);
    EXPECT_EQ(rec.currentInputStream(), tsl::kAudioObjectUnknown);
    EXPECT_EQ(rec.currentDataCASBD().mSampleRate, 44100.0);
    ASSERT_TRUE(rec.createWithPath(dir / "c.aif"));
    ASSERT_TRUE(rec.close());
    EXPECT_EQ(readWithSndfile(dir / "c.aif").sampleRate, 44100);
}
