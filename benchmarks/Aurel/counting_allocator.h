#pragma once

#include <cstdint>

// The number of times the global operator new (any form) was called in this
// process. Linking counting_allocator.cpp replaces the global allocation
// functions.
std::uint64_t allocationCount() noexcept;
