#include <gtest/gtest.h>

#include <stdexcept>

#include "memory/PooledAllocator.h"

namespace {

TEST(PooledAllocator, ZeroElementsGiveNull) {
    EXPECT_EQ(PooledAllocator<int>().allocate(0), nullptr);
}

// Beyond what LibAlloc can hand out, a string answers with the standard
// length error, as every other impossible length does.
TEST(PooledAllocator, AnImpossibleLengthIsALengthError) {
    PooledString text;
    EXPECT_THROW(text.resize(0x7FFFFFF8u), std::length_error);
    EXPECT_TRUE(text.empty());
}

}  // namespace
