/*
 * Replaces the stored bytes with copied floats; with a zero count, values may be null.
 */
#include "ZEVODataStore.h"

#include <cstring>

void ZEVODataStore::setSamples(const float* values, std::size_t count)
{
    dsData_.resize(count * sizeof(float));
    if (count > 0)
        std::memcpy(dsData_.data(), values, count * sizeof(float));
}
