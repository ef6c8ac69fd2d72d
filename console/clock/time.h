#pragma once
// One time base for every clock in the system.  A unit is 1/1,193,180,000 s:
// the PC's timer input clock times 1000, so that both a millisecond and the
// sound player's tick (2048 timer cycles) are whole numbers of units and
// virtual time never drifts.
#include <cstdint>

namespace con {

using Time = std::uint64_t;

inline constexpr Time kUnitsPerSecond = 1'193'180'000;
inline constexpr Time kUnitsPerMs = 1'193'180;
inline constexpr Time kUnitsPerSoundTick = 2048 * 1000;     // about 1.716 ms
inline constexpr Time kUnitsPerClockTick = 65536 * 1000;    // about 54.9 ms
// The half-period of blinking: a blinking cell shows its character and a
// blank for this long each, as the PC's text mode did.
inline constexpr Time kBlinkHalfPeriod = 270 * kUnitsPerMs;

inline constexpr Time ms_to_units(std::uint64_t ms) { return ms * kUnitsPerMs; }
inline constexpr std::uint64_t units_to_us(Time t) { return t * 100 / 119318; }

}  // namespace con
