// tm.h: the millisecond tick type, apart from the rest of the platform layer
// so that the records holding times need not pull in the thread services.
#pragma once

#include <cstdint>

// A millisecond count of a steady tick counter; compare by difference.
using TM = std::uint32_t;

// Milliseconds in the units the protocol counts in.
inline constexpr std::int32_t tmSECOND = 1000;
inline constexpr std::int32_t tmCENTISECOND = 10;

TM TmNow();
