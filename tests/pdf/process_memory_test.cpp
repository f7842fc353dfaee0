// The allocator setting every program makes before it runs the engine.

#include "bindorel/pdf/process_memory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bindorel::pdf {
namespace {

#if defined(__GLIBC__)
// The bytes glibc keeps in its fast bins after half of many small blocks are freed.
std::size_t fast_bin_bytes_after_small_frees()
{
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) {
        blocks.push_back(std::malloc(24 + i % 64));
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
    }
    const std::size_t kept = mallinfo2().fsmblks;
    for (std::size_t i = 1; i < blocks.size(); i += 2) {
        std::free(blocks[i]);
    }
    return kept;
}

TEST(ProcessMemory, SmallFreedBlocksNoLongerWaitInFastBins)
{
    if (fast_bin_bytes_after_small_frees() == 0) {
        GTEST_SKIP() << "this allocator keeps no fast bins (a sanitizer's, say)";
    }
    prepare_process_memory();
    EXPECT_EQ(fast_bin_bytes_after_small_frees(), 0u);
}
#endif

}  // namespace
}  // namespace bindorel::pdf
