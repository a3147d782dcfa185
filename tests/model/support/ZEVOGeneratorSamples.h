/*
 * Factories that each build a new, configured generator and hand its ownership to the caller. They
 * all start from named, which fixes the name and identifier, and then apply literal settings, so
 * nothing depends on the run. The base and hosted samples share one set of settings through
 * setBase, while the others set their own.
 */
#pragma once
// One generator of each class with every setting away from its default,
// named and identified so that its archive is the same in every run.

#include "ZEVOAUGenerator.h"
#include "ZEVOMasterOutput.h"
#include "ZEVONoiseSignal.h"
#include "ZEVOPeriodicSignal.h"
#include "ZEVOSweptSine.h"

#include <memory>
#include <string>

namespace gensamples {

// The identifier is derived from the name, so "Base" becomes "GOLD-Base"; two samples of the same
// name would share an identifier.
template <class T> std::unique_ptr<T> named(const char* name)
{
    auto g = std::make_unique<T>();
    g->setName(name);
    g->setUniqueID(std::string("GOLD-") + name);
    return g;
}

// Works through the base class reference, so it fits any derived generator; a change here alters
// both samples that use it.
inline void setBase(ZEVOGenerator& g)
{
    g.setRunningState(true);
    g.setSignalAmplitude(0.35);
    g.setPanValue(-0.25);
    g.setPanType(1);
    g.setSamplePeriod(1.0 / 96000);
}

inline std::unique_ptr<ZEVOGenerator> base()
{
    auto g = named<ZEVOGenerator>("Base");
    setBase(*g);
    return g;
}

inline std::unique_ptr<ZEVOMasterOutput> master()
{
    auto g = named<ZEVOMasterOutput>("Master");
    g->setSignalAmplitude(0.8);
    g->setPanValue(0.1);
    return g;
}

// Paired settings get different values, such as duty cycles 0.3 and 0.6 or 440 and 880 for indexes
// 0 and 1, so swapped values would show.
inline std::unique_ptr<ZEVOPeriodicSignal> periodic()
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

// Amplitudes, pans and sequence lengths differ between the two groups, while both filter types are
// 1 and both running states are true.
inline std::unique_ptr<ZEVONoiseSignal> noise()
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

inline std::unique_ptr<ZEVOSweptSine> sweep()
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
    // Replaces the 48000 set at the start, so the finished sample holds a sweep whose rate changed
    // after it was configured.
    g->setSampleRate(44100);
    return g;
}

inline std::unique_ptr<ZEVOAUGenerator> hosted()
{
    auto g = named<ZEVOAUGenerator>("Hosted");
    setBase(*g);
    return g;
}

} // namespace gensamples
