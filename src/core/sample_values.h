// One stored sample of 8 or 16 bits (native-endian) as the value a kernel
// weighs (shifted down by the layout's valueShift), and back.
#pragma once

#include <cstdint>
#include <cstring>

namespace wrp {

template <typename T>
inline int64_t loadValue(const uint8_t* p, int32_t shift) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return static_cast<int64_t>(v >> shift);
}

template <typename T>
inline void storeValue(uint8_t* p, uint32_t v, int32_t shift) {
    const T sample = static_cast<T>(v << shift);
    std::memcpy(p, &sample, sizeof sample);
}

}  // namespace wrp
