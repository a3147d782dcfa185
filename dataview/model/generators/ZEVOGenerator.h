#pragma once
// Base of the test-signal generators that the signal generator tool and the
// dual-channel FFT excitation own and play into output channels: running
// state, amplitude, pan value and pan law, sample period, the two fills the
// owners call on the audio I/O thread, and the archive of these settings.
//
// Settings are written on the main thread and read by the fills without a
// lock (each is one value read whole, see ZEVOGeneratorValue). Property
// observers are told before and after each store of a user-visible property
// under its name ("runningState", "signalAmplitude", "panValue", ...), on
// the main thread.
//
// Construction runs the class's own initData(); each subclass constructor
// runs its own initData() again after the base one. The DecodeTag
// constructor leaves every field at zero for decode().

#include "OVRAElement.h"
#include "ZEVOFourCharCode.h"
#include "ZEVOGeneratorValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tsl {
template <class Owner> class FieldTable;
}

class ZEVOGenerator : public OVRAElement {
public:
    enum class Change { Will, Did };
    using PropertyObserver = std::function<void(const std::string& property, Change change)>;

    // Script codes of the pan laws.
    static constexpr std::uint32_t kPanTypeBalanceCode = ZEVOFourCharCode("PanL");
    static constexpr std::uint32_t kPanTypeSplitCode = ZEVOFourCharCode("PanS");
    static constexpr int kPanTypeBalance = 1;
    static constexpr int kPanTypeSplit = 0;
    // The bounds every generator's controls, scripts and stored projects
    // keep to: a level no louder than full scale, a frequency no higher than
    // half the highest rate a device is offered at.
    static constexpr double kMaximumAmplitude = 1.0;
    static constexpr double kMaximumFrequency = 96000.0;
    // The longest sweep or pseudo-random period, in samples (the dual FFT's
    // longest block, 8 × 1228800, fits; about six minutes at 48 kHz): a
    // period is built whole, some 80 bytes a sample.
    static constexpr int kMaximumSequenceLength = 1 << 24;

    ZEVOGenerator();
    explicit ZEVOGenerator(tsl::DecodeTag);
    ~ZEVOGenerator() override;

    // Defaults: off, amplitude 0.1, pan 0 (with change reports); the pan law
    // and the sample period stay as they are.
    virtual void initData();
    // Restarts the signal from its beginning; the tools call it when they start.
    virtual void resetGenerator() {}
    virtual void startGenerator() {}

    bool runningState() const { return runningState_; }
    virtual void setRunningState(bool on);
    // Whether the owner should call the fills; subclasses widen it.
    virtual bool isOn() const { return runningState_; }

    double signalAmplitude() const { return signalAmplitude_; }
    void setSignalAmplitude(double amplitude);
    // The master gain the signal generator tool reads.
    double signalScaleFactor() const { return signalAmplitude_; }
    double panValue() const { return panValue_; }
    void setPanValue(double pan);
    // 1 balance, any other value equal split. No change report.
    int panType() const { return panType_; }
    void setPanType(int type) { panType_ = type; }
    double samplePeriod() const { return samplePeriod_; }
    virtual void setSamplePeriod(double seconds) { samplePeriod_ = seconds; }

    // The pan law of this generator's amplitude and pan value: gains[0] for
    // channel 1, gains[1] for channel 2.
    virtual void getPanScale(double gains[2]) const;
    // Balance (panType 1): p >= 0 lowers channel 1 to A(1 - p), p < 0 lowers
    // channel 2 to A(1 + p). Equal split (any other): A(1 - p)/2, A(1 + p)/2.
    static void panScale(int panType, double amplitude, double pan, double gains[2]);

    // Stereo fill: ADDS frames to both buffers, frame i at index i * stride.
    // Real-time safe in every generator.
    virtual void fillBufferChannel1(float* channel1, float* channel2, int numberOfFrames, unsigned bufferIndexOffset);
    // Mono fill: WRITES frames into the buffer, frame i at index i * stride.
    virtual void fillBuffer(float* buffer, int numberOfFrames, unsigned bufferIndexOffset);

    // The pan law as scripts see it: 'PanL' balance, 'PanS' equal split. Any
    // other code is refused with -1708 on the current script command.
    std::uint32_t scriptPanType() const;
    bool setScriptPanType(std::uint32_t code);

    // Main thread only. An observer is identified by its key.
    void addPropertyObserver(const void* key, PropertyObserver observer);
    void removePropertyObserver(const void* key);

    // The archived settings in their order in the file.
    static const tsl::FieldTable<ZEVOGenerator>& generatorFields();
    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    // Applies each archived value through its setter, so an overriding
    // setter of a subclass runs; fields without a key stay zero.
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

protected:
    void willChange(const char* property);
    void didChange(const char* property);
    template <class T, class V> void setReported(ZEVOGeneratorValue<T>& field, V value, const char* property)
    {
        willChange(property);
        field = static_cast<T>(value);
        didChange(property);
    }
    // For a fill that switches its own generator off: the store happens now,
    // the change report later on the main thread.
    ZEVOGeneratorValue<bool>& runningStateField() { return runningState_; }

private:
    void notify(const char* property, Change change);

    ZEVOGeneratorValue<bool> runningState_;
    ZEVOGeneratorValue<double> signalAmplitude_;
    ZEVOGeneratorValue<double> panValue_;
    ZEVOGeneratorValue<double> samplePeriod_;
    ZEVOGeneratorValue<int> panType_;

    std::vector<std::pair<const void*, PropertyObserver>> observers_;
};
