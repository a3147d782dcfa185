// Three small LV2 effects for the tests of the effect chain, with outputs
// any reference can compute: a stereo gain (out = gain · in, per channel),
// a mono offset (out = in + offset) and an effect whose instantiation
// always fails.
#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstdlib>

#define TEST_URI "urn:tessaline:test:"

typedef struct {
    const float* control;
    const float* in[2];
    float* out[2];
    int channels;
    int offset; // add the control value instead of multiplying by it
} Effect;

static LV2_Handle instantiateGain(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    auto* e = static_cast<Effect*>(std::calloc(1, sizeof(Effect)));
    e->channels = 2;
    return e;
}

static LV2_Handle instantiateOffset(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    auto* e = static_cast<Effect*>(std::calloc(1, sizeof(Effect)));
    e->channels = 1;
    e->offset = 1;
    return e;
}

static LV2_Handle instantiateFailing(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*)
{
    return nullptr;
}

// Ports: 0 control, then the inputs, then the outputs.
static void connect(LV2_Handle handle, uint32_t port, void* data)
{
    auto* e = static_cast<Effect*>(handle);
    const uint32_t n = (uint32_t)e->channels;
    if (port == 0)
        e->control = static_cast<const float*>(data);
    else if (port <= n)
        e->in[port - 1] = static_cast<const float*>(data);
    else if (port <= 2 * n)
        e->out[port - 1 - n] = static_cast<float*>(data);
}

static void run(LV2_Handle handle, uint32_t frames)
{
    auto* e = static_cast<Effect*>(handle);
    const float value = *e->control;
    for (int c = 0; c < e->channels; ++c) {
        for (uint32_t i = 0; i < frames; ++i)
            e->out[c][i] = e->offset ? e->in[c][i] + value : e->in[c][i] * value;
    }
}

static void cleanup(LV2_Handle handle) { std::free(handle); }

static const LV2_Descriptor descriptors[] = {
    {TEST_URI "gain", instantiateGain, connect, nullptr, run, nullptr, cleanup, nullptr},
    {TEST_URI "offset", instantiateOffset, connect, nullptr, run, nullptr, cleanup, nullptr},
    {TEST_URI "failing", instantiateFailing, connect, nullptr, run, nullptr, cleanup, nullptr},
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index < sizeof descriptors / sizeof descriptors[0] ? &descriptors[index] : nullptr;
}
