// SPDX-License-Identifier: Apache-2.0

#pragma once

// Virtual-key codes of the keys the grid's key-release handler acts on (Windows' numbering,
// which the desktop layer maps Qt's keys to).

#include <cstdint>

namespace app::vk {

inline constexpr std::uint16_t kDelete = 0x2E;
inline constexpr std::uint16_t kA = 0x41;
inline constexpr std::uint16_t kC = 0x43;
inline constexpr std::uint16_t kV = 0x56;
inline constexpr std::uint16_t kX = 0x58;
inline constexpr std::uint16_t kZ = 0x5A;

} // namespace app::vk
