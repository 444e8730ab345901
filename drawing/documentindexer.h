// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>

namespace drawing {

// Drawings of at least this many bytes are indexed by two threads, each reading about half of
// the ENTITIES section, on a machine with more than one core; the result is the same as
// from one. 0 restores the default (8 MB). Tests lower it so that small drawings are split,
// which a threshold set here does on one core too.
void indexWithTwoThreadsFrom(std::size_t bytes) noexcept;

// How many times so far an index took the second thread's half (rather than dropping it and
// reading that half itself): for tests that want to know the split was used.
std::size_t indexHalvesTaken() noexcept;

} // namespace drawing
