#pragma once
// A virtual input channel of a device whose samples are computed from two of
// the device's hardware input channels: the first operand times the first
// gain, combined by "+", "-" or "×" with the second times the second gain.
// To everything else it is an ordinary input channel.
//
// Threads: the setters run on the main thread; the device's worker thread
// reads the operands, gains and operation (all atomic, so a change takes
// effect from the next block) and fills the work buffer through
// computeBlock(). setDataBufferLength() replaces the buffer and must only be
// called while the engine cannot reach the channel (before it is added to the
// device, or while the device is decoded and not yet bound).

#include "ZEVODeviceChannel.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ZEVOCustomDeviceChannel : public ZEVODeviceChannel {
public:
    enum class Operation : std::uint8_t { None, Sum, Difference, Product };

    // The operation strings, as the configuration dialog's menu titles them.
    static constexpr const char* kSum = "+";
    static constexpr const char* kDifference = "-";
    static constexpr const char* kProduct = "\xC3\x97"; // "×"

    // The largest block a device delivers at once; the work buffer of a
    // decoded channel is never shorter.
    static constexpr std::uint64_t kLargestBlock = 16384;

    // An input channel numbered index: operand positions 0 and 0, gains 1 and
    // 1, operation "-", no work buffer yet.
    ZEVOCustomDeviceChannel(ZEVODeviceChannelOwner* parent, std::uint32_t deviceID, std::uint32_t index);
    explicit ZEVOCustomDeviceChannel(tsl::DecodeTag);
    ~ZEVOCustomDeviceChannel() override;

    // Positions among the device's hardware input channels, counted from 0.
    std::uint64_t firstChanIndex() const { return firstChanIndex_.load(std::memory_order_relaxed); }
    void setFirstChanIndex(std::uint64_t index) { firstChanIndex_.store(index, std::memory_order_relaxed); }
    std::uint64_t secondChanIndex() const { return secondChanIndex_.load(std::memory_order_relaxed); }
    void setSecondChanIndex(std::uint64_t index) { secondChanIndex_.store(index, std::memory_order_relaxed); }
    float firstGain() const { return firstGain_.load(std::memory_order_relaxed); }
    void setFirstGain(float gain) { firstGain_.store(gain, std::memory_order_relaxed); }
    float secondGain() const { return secondGain_.load(std::memory_order_relaxed); }
    void setSecondGain(float gain) { secondGain_.store(gain, std::memory_order_relaxed); }

    // Any string is kept; one that is none of the three computes nothing.
    const std::string& operation() const { return operationText_; }
    void setOperation(const std::string& operation);
    Operation operationCode() const { return operationCode_.load(std::memory_order_relaxed); }
    static Operation operationForString(const std::string& operation);

    // Replaces the work buffer by length zeroed samples.
    void setDataBufferLength(std::uint64_t length);
    std::uint64_t dataBufferLength() const { return buffer_.size(); }
    // nullptr while there is no work buffer.
    const float* inputDataBuffer() const { return buffer_.empty() ? nullptr : buffer_.data(); }

    // The combined samples out[k] for k < frames, from operands read at a and
    // b with their own strides, in single precision:
    //   Sum:        g1·a + g2·b
    //   Difference: g1·a − g2·b
    //   Product:    ((a·g1)·g2)·b
    // None leaves out untouched and answers false. No allocation.
    static bool combine(Operation operation, float g1, const float* a, int strideA, float g2, const float* b,
                        int strideB, float* out, int frames);

    // Worker thread: computes one block into the work buffer (negated when the
    // polarity is inverted), at most dataBufferLength() frames of it, and
    // answers how many frames to deliver from inputDataBuffer() with stride 1.
    // With an operation that is none of the three the buffer keeps what it
    // held. No allocation, no lock.
    int computeBlock(const float* a, int strideA, const float* b, int strideB, int frames);

    std::string archiveClassName() const override;
    void encode(tsl::KeyedArchiver& archiver) const override;
    void decode(tsl::KeyedUnarchiver& unarchiver) override;

private:
    std::atomic<std::uint64_t> firstChanIndex_ {0};
    std::atomic<std::uint64_t> secondChanIndex_ {0};
    std::atomic<float> firstGain_ {1.0f};
    std::atomic<float> secondGain_ {1.0f};
    std::string operationText_ = kDifference;
    std::atomic<Operation> operationCode_ {Operation::Difference};
    std::vector<float> buffer_;
};
