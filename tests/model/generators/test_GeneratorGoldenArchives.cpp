// Each generator class against an archive an earlier build wrote: the same
// generator encodes to the same bytes, and the file decodes to that
// generator and encodes back unchanged.

#include "GoldenArchive.h"

#include "DefaultsStorage.h"
#include "KeyedUnarchiver.h"
#include "UserDefaults.h"
#include "ZEVOAUGenerator.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSweptSine.h"

#include <functional>
#include <memory>

namespace {

template <class T> std::unique_ptr<T> named(const char* name)
{
    auto g = std::make_unique<T>();
    g->setName(name);
    g->setUniqueID(std::string("GOLD-") + name);
    return g;
}

void setBase(ZEVOGenerator& g)
{
    g.setRunningState(true);
    g.setSignalAmplitude(0.35);
    g.setPanValue(-0.25);
    g.setPanType(1);
    g.setSamplePeriod(1.0 / 96000);
}

std::unique_ptr<ZEVOGenerator> base()
{
    auto g = named<ZEVOGenerator>("Base");
    setBase(*g);
    return g;
}

std::unique_ptr<ZEVOGenerator> master()
{
    auto g = named<ZEVOMasterOutput>("Master");
    g->setSignalAmplitude(0.8);
    g->setPanValue(0.1);
    return g;
}

std::unique_ptr<ZEVOGenerator> periodic()
{
    auto g = named<ZEVOPeriodicSignal>("Periodic");
    g->setPanType(1);
    g->setSamplePeriod(1.0 / 48000);
    g->setSignalType(2);
    g->setSignalType2(3);
    g->setSignalAmplitude2(0.7);
    g->setPanValue2(-0.5);
    g->setFundamentalFrequency(440, 0);
    g->setFundamentalFrequency(880, 1);
    g->setRectangularDutyCycle(0.3);
    g->setRectangularDutyCycle2(0.6);
    g->setInitialPhaseB(0.125);
    g->setOversample(true);
    g->setRunningState(true);
    g->setRunningState2(true);
    return g;
}

std::unique_ptr<ZEVOGenerator> noise()
{
    auto g = named<ZEVONoiseSignal>("Noise");
    g->setNoiseType(1);
    g->setRunningStatePsRand(true);
    g->setSignalAmplitudePsRand(0.3);
    g->setPanValuePsRand(0.2);
    g->setFilterTypePsRand(1);
    g->setSequenceLengthPsRand(2048);
    g->setRunningStateMLS(true);
    g->setSignalAmplitudeMLS(0.4);
    g->setPanValueMLS(-0.2);
    g->setFilterTypeMLS(1);
    g->setSequenceLengthMLS(3);
    return g;
}

std::unique_ptr<ZEVOGenerator> sweep()
{
    auto g = named<ZEVOSweptSine>("Sweep");
    g->setSampleRate(48000);
    g->setSweepType(1);
    g->setSweepDuration(9600);
    g->setBottomFrequency(20);
    g->setTopFrequency(2000);
    g->setSignalAmplitude(0.5);
    g->setSweepSynthesisDomain(0);
    g->setSweepDirection(3);
    g->setSweepDurationType(1);
    g->setSweepRepeat(true);
    g->setRunningStateCosine(true);
    g->setSignalAmplitudeCosine(0.3);
    g->setPanValueCosine(-0.4);
    g->setSampleRate(44100);
    return g;
}

std::unique_ptr<ZEVOGenerator> hosted()
{
    auto g = named<ZEVOAUGenerator>("Hosted");
    setBase(*g);
    return g;
}

struct Golden {
    const char* file;
    std::function<std::unique_ptr<ZEVOGenerator>()> make;
};

const Golden kGenerators[] = {
    {"model/golden/ZEVOGenerator.archive", base},          {"model/golden/ZEVOMasterOutput.archive", master},
    {"model/golden/ZEVOPeriodicSignal.archive", periodic}, {"model/golden/ZEVONoiseSignal.archive", noise},
    {"model/golden/ZEVOSweptSine.archive", sweep},         {"model/golden/ZEVOAUGenerator.archive", hosted},
};

class GeneratorGoldenArchives : public ::testing::TestWithParam<Golden> {
protected:
    void SetUp() override { tsl::UserDefaults::useStorageForTesting(std::make_unique<tsl::MemoryDefaultsStorage>()); }
};

} // namespace

TEST_P(GeneratorGoldenArchives, TheSameGeneratorEncodesToTheKeptBytes)
{
    golden::expectSameAsFile(GetParam().file, golden::encoded(*GetParam().make()));
}

TEST_P(GeneratorGoldenArchives, TheKeptArchiveDecodesToTheSameGenerator)
{
    const tsl::Data kept = golden::writing() ? golden::encoded(*GetParam().make()) : golden::read(GetParam().file);
    tsl::KeyedUnarchiver unarchiver(kept);
    const auto decoded = unarchiver.decodeOwnedObject<ZEVOGenerator>("root");
    ASSERT_NE(decoded, nullptr);
    const auto made = GetParam().make();
    EXPECT_EQ(decoded->archiveClassName(), made->archiveClassName());
    EXPECT_EQ(decoded->uniqueID(), made->uniqueID());
    EXPECT_EQ(decoded->signalAmplitude(), made->signalAmplitude());
    EXPECT_EQ(decoded->panValue(), made->panValue());
    golden::expectSameAsFile(golden::decodedFile(GetParam().file), golden::encoded(*decoded));
}

INSTANTIATE_TEST_SUITE_P(EachClass, GeneratorGoldenArchives, ::testing::ValuesIn(kGenerators),
                         [](const auto& info) { return golden::testName(info.param.file); });
