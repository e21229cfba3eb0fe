// The byte order of the machine the library is built for: stores that
// assemble several samples in a register place them in memory order only on
// little-endian machines.
#pragma once

namespace wrp {

constexpr bool kLittleEndian =
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    false;
#else
    true;
#endif

}  // namespace wrp
