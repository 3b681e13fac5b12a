// The text of names and string values: every byte and every length is kept,
// inside the sixteen bytes or outside them, through copies, moves and
// assignments, also of text that lies in the object it replaces.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "objects/compact_text.h"

using Lyra::CompactText;

namespace {

// Around the fifteen bytes kept inside, with a NUL inside the text too.
std::string Sample(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text.push_back(i == 3 ? '\0' : static_cast<char>('a' + i % 26));
    return text;
}

void ExpectHolds(const CompactText& text, const std::string& expected) {
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_EQ(std::string(text.data(), text.size()), expected);
    EXPECT_EQ(text.c_str()[expected.size()], '\0') << "ended by a NUL beyond its size";
    EXPECT_EQ(static_cast<std::string>(text), expected);
    EXPECT_TRUE(text == expected);
}

}  // namespace

TEST(CompactText, KeepsEveryLengthAndByteThroughCopiesMovesAndAssignments) {
    for (const size_t length : {size_t{0}, size_t{1}, size_t{14}, size_t{15}, size_t{16}, size_t{40}}) {
        SCOPED_TRACE(length);
        const std::string expected = Sample(length);
        const CompactText made(expected);
        ExpectHolds(made, expected);

        CompactText copied(made);
        ExpectHolds(copied, expected);
        CompactText moved(std::move(copied));
        ExpectHolds(moved, expected);
        ExpectHolds(copied, "");  // NOLINT: a moved-from text is empty

        for (const size_t before : {size_t{2}, size_t{30}}) {
            CompactText assigned(Sample(before));
            assigned = made;
            ExpectHolds(assigned, expected);
            CompactText replaced(Sample(before));
            replaced = expected;
            ExpectHolds(replaced, expected);
            CompactText movedInto(Sample(before));
            movedInto = CompactText(expected);
            ExpectHolds(movedInto, expected);
        }
    }
    CompactText empty;
    ExpectHolds(empty, "");
    EXPECT_TRUE(empty.empty());
}

TEST(CompactText, TakesTextFromItselfWithoutLosingIt) {
    for (const size_t length : {size_t{10}, size_t{30}}) {
        CompactText text(Sample(length));
        const CompactText& same = text;
        text = same;
        ExpectHolds(text, Sample(length));
        text = std::string_view(text.data() + 2, length - 2);
        ExpectHolds(text, Sample(length).substr(2));
    }
}

// Text that lives as long as the program is referred to, not copied, and
// stays what it was through copies, moves and replacement.
TEST(CompactText, RefersToLastingTextThroughCopiesMovesAndReplacement) {
    static constexpr char kLasting[] = "IsSmallItemDetectionEnabled";
    CompactText text;
    text.AssignLasting(kLasting);
    ExpectHolds(text, kLasting);
    EXPECT_EQ(text.data(), kLasting);

    CompactText copied(text);
    EXPECT_EQ(copied.data(), kLasting) << "a copy refers to the same text";
    CompactText assigned(Sample(30));
    assigned = text;
    EXPECT_EQ(assigned.data(), kLasting);
    CompactText moved(std::move(copied));
    EXPECT_EQ(moved.data(), kLasting);
    ExpectHolds(copied, "");  // NOLINT: a moved-from text is empty

    for (const size_t length : {size_t{5}, size_t{30}}) {
        CompactText replaced(text);
        replaced = Sample(length);
        ExpectHolds(replaced, Sample(length));
        CompactText own(Sample(length));
        own.AssignLasting(kLasting);
        ExpectHolds(own, kLasting);
    }
    text = std::string_view(text.data() + 2, 10);
    ExpectHolds(text, std::string(kLasting + 2, 10));
}
