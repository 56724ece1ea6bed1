// The record hash fed in pieces of any size, empty ones included (an empty
// vector's data() may be null), gives the hash of the bytes fed at once.
#include "files/RecordHash.h"

#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct PieceCase {
    const char* name;
    std::vector<std::size_t> pieces;  // sizes, in order; 0 adds a null pointer
};

std::uint64_t HashAtOnce(const std::vector<unsigned char>& bytes)
{
    RecordHash h;
    h.Add(bytes.data(), bytes.size());
    return h.Value();
}

class RecordHashPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(RecordHashPieces, GivesTheHashOfTheWhole)
{
    const PieceCase& c = GetParam();
    std::size_t total = 0;
    for (const std::size_t size : c.pieces)
        total += size;
    std::mt19937 random(1234);
    std::vector<unsigned char> bytes(total);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());

    RecordHash h;
    std::size_t at = 0;
    for (const std::size_t size : c.pieces) {
        h.Add(size == 0 ? nullptr : bytes.data() + at, size);
        at += size;
    }
    EXPECT_EQ(h.Value(), HashAtOnce(bytes));
}

const PieceCase kPieceCases[] = {
    {"nothing", {0}},
    {"empty pieces around a word", {0, 8, 0}},
    {"empty piece inside a pending block", {5, 0, 27, 0, 40}},
    {"empty piece after a whole block", {32, 0, 1}},
    {"odd pieces", {1, 2, 3, 0, 5, 7, 11, 13}},
    {"many empty pieces", {0, 0, 0, 3, 0, 0, 61, 0}},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordHashPieces, ::testing::ValuesIn(kPieceCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
