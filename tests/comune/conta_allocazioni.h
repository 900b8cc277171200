// Counts the heap allocations made on the calling thread while a conta_allocazioni lives: a hot-path test
// wraps its loop in one and expects numero() to stay 0. The counting operator new and delete live in
// conta_allocazioni.cpp, linked into the test programs that use this (see tests/CMakeLists.txt).
#pragma once

#include <cstdint>

class conta_allocazioni {
public:
    conta_allocazioni();
    // Allocations on this thread since construction (every form of operator new, array and aligned ones too).
    int64_t numero() const;
    // Blocks taken and not yet given back on this thread since it started (operator new against delete).
    static int64_t vive();
    // Bytes held in those blocks (as the allocator gives them: malloc_usable_size of each block).
    static int64_t byte_vivi();

private:
    int64_t inizio_;
};
