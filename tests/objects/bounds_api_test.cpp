// The bounds family through its entry points: the checks in their order,
// the rectangle written and read in both forms, and the strict intersection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "objects/bounds.h"
#include "objects/named_properties.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;

namespace {

// Drives the bounds entry points with good, refused and damaged input and compares results,
// written values, reports and log lines. The fixture builds bounds through the C++ class and fills
// them through the entry point itself, then reaches into the stored data object when a test needs
// a state that the entry points would not produce. The rect forms and the plain forms are run side
// by side because they work on the same stored rectangle. NaN is used throughout, since it fails
// every ordered comparison and so shows which way round a check is written.
constexpr double kNaN = NAN;

class BoundsApi : public ObjectApiTest {
protected:
    // The new bounds hold no rectangle yet: reading a rectangular one before a write fails with
    // LY_RESULT_INVALIDPROPERTYTYPE, as a later test relies on.
    LY_HANDLE NewBounds(LY_BOUNDSTYPE type) { return Hold(Lyra::Bounds::Create(Context(), type)->GetHandle()); }
    // Width and height must be greater than 0 or the write is refused, while x and y may be
    // anything, NaN included. The expectation is not fatal, so the handle comes back even when the
    // write failed.
    LY_HANDLE Rectangle(double x, double y, double width, double height) {
        LY_HANDLE bounds = NewBounds(LY_BOUNDSTYPE_RECTANGULAR);
        EXPECT_EQ(lySetRectangularBoundsData(bounds, x, y, width, height), LY_RESULT_OK);
        return bounds;
    }
    // Gives direct access to the stored rectangle, so that a test can count, remove or retype its
    // properties. The bounds must already have a data object, because the result is dereferenced
    // unchecked, and the reference keeps nothing alive by itself.
    static Lyra::IInteractionObject& DataOf(LY_HANDLE bounds) {
        return *Lyra::GetObjectProperty(*Lyra::ObjectFromHandle(bounds), "Data");
    }
};

// Most rows break several arguments at once and name the one that must be reported, which pins the
// order. Setting 0, 0, 0, 0 on a null handle reports height, so height is checked before the
// handle; the getter likewise goes pHeight, pWidth, pY, pX, hBounds.
TEST_F(BoundsApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE bounds = NewBounds(LY_BOUNDSTYPE_RECTANGULAR);
    LY_HANDLE bag = MakeBag();
    LY_BOUNDSTYPE type{};
    // The zero sizes matter: the rect setter given this and a null handle reports hBounds, so it
    // checks the handle before the sizes, whereas the plain setter checks the sizes first.
    LY_RECT rect{};
    LY_BOOL intersects = LY_FALSE;
    double value = 0;
    const std::string empty = "The handle must not be LY_EMPTY_HANDLE.";
    const std::string null = "The argument was NULL.";
    // The lambdas capture by reference, so the locals above have to outlive this call. NaN as
    // height is refused like 0 and -1, but NaN as x and y gets past the number checks, and the row
    // with those reports the handle.
    ExpectRefused({
        {"lyGetBoundsType", "pBoundsType", null, [&] { return lyGetBoundsType(nullptr, nullptr); }},
        {"lyGetBoundsType", "hBounds", empty, [&] { return lyGetBoundsType(nullptr, &type); }},
        {"lyGetBoundsType", "hBounds", "The handle must be a valid Bounds",
         [&] { return lyGetBoundsType(bag, &type); }},
        {"lySetRectangularBoundsData", "height", "The argument was: 0, but is required not be less than: 0.",
         [&] { return lySetRectangularBoundsData(nullptr, 0, 0, 0, 0); }},
        {"lySetRectangularBoundsData", "height", "The argument was: nan, but is required not be less than: 0.",
         [&] { return lySetRectangularBoundsData(bounds, 0, 0, 1, kNaN); }},
        {"lySetRectangularBoundsData", "width", "The argument was: -1, but is required not be less than: 0.",
         [&] { return lySetRectangularBoundsData(nullptr, 0, 0, -1, 1); }},
        {"lySetRectangularBoundsData", "hBounds", empty,
         [&] { return lySetRectangularBoundsData(nullptr, kNaN, kNaN, 1, 1); }},
        {"lySetRectangularBoundsDataRect", "pRect", null,
         [&] { return lySetRectangularBoundsDataRect(nullptr, nullptr); }},
        {"lySetRectangularBoundsDataRect", "hBounds", empty,
         [&] { return lySetRectangularBoundsDataRect(nullptr, &rect); }},
        {"lyGetRectangularBoundsData", "pHeight", null,
         [&] { return lyGetRectangularBoundsData(bounds, nullptr, &value, &value, nullptr); }},
        {"lyGetRectangularBoundsData", "pWidth", null,
         [&] { return lyGetRectangularBoundsData(bounds, nullptr, nullptr, nullptr, &value); }},
        {"lyGetRectangularBoundsData", "pY", null,
         [&] { return lyGetRectangularBoundsData(bounds, nullptr, nullptr, &value, &value); }},
        {"lyGetRectangularBoundsData", "pX", null,
         [&] { return lyGetRectangularBoundsData(bounds, nullptr, &value, &value, &value); }},
        {"lyGetRectangularBoundsData", "hBounds", empty,
         [&] { return lyGetRectangularBoundsData(nullptr, &value, &value, &value, &value); }},
        {"lyGetRectangularBoundsDataRect", "pRect", null,
         [&] { return lyGetRectangularBoundsDataRect(nullptr, nullptr); }},
        {"lyGetRectangularBoundsDataRect", "hBounds", empty,
         [&] { return lyGetRectangularBoundsDataRect(nullptr, &rect); }},
        {"lyBoundsIntersect", "pIntersects", null, [&] { return lyBoundsIntersect(nullptr, 0, 0, 0, 0, nullptr); }},
        {"lyBoundsIntersect", "hBounds", empty, [&] { return lyBoundsIntersect(nullptr, 0, 0, 0, 0, &intersects); }},
        {"lyBoundsIntersectRect", "pIntersects", null,
         [&] { return lyBoundsIntersectRect(nullptr, nullptr, nullptr); }},
        {"lyBoundsIntersectRect", "pRect", null, [&] { return lyBoundsIntersectRect(nullptr, nullptr, &intersects); }},
        {"lyBoundsIntersectRect", "hBounds", empty, [&] { return lyBoundsIntersectRect(nullptr, &rect, &intersects); }},
    });
}

TEST_F(BoundsApi, TheRectangleIsWrittenAndReadInBothForms) {
    LY_HANDLE bounds = NewBounds(LY_BOUNDSTYPE_RECTANGULAR);
    LY_BOUNDSTYPE type{};
    EXPECT_EQ(lyGetBoundsType(bounds, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_BOUNDSTYPE_RECTANGULAR);
    // Differs from the second rectangle in all four values, so anything left over from this write
    // would show in the reads below.
    const LY_RECT first{1, 2, 3, 4};
    EXPECT_EQ(lySetRectangularBoundsDataRect(bounds, &first), LY_RESULT_OK);
    EXPECT_EQ(lySetRectangularBoundsData(bounds, -5, kNaN, 7, 8), LY_RESULT_OK) << "x and y are not checked";
    LY_RECT read{};
    EXPECT_EQ(lyGetRectangularBoundsDataRect(bounds, &read), LY_RESULT_OK);
    EXPECT_EQ(read.X, -5);
    // NaN is not equal to itself, so an equality check would fail even for a correct read.
    EXPECT_TRUE(std::isnan(read.Y));
    EXPECT_EQ(read.Width, 7);
    EXPECT_EQ(read.Height, 8);
    // Writing again replaces the four values in place; appending them would give 8.
    EXPECT_EQ(DataOf(bounds).GetPropertyCount(), 4) << "only the second rectangle";
    EXPECT_TRUE(LogMessages().empty());
}

TEST_F(BoundsApi, TheRectFormReportsTheCheckOfThePlainForm) {
    LY_HANDLE bounds = NewBounds(LY_BOUNDSTYPE_RECTANGULAR);
    // Height 5 passes, so the check goes on to width, where 0 is refused.
    const LY_RECT flat{0, 0, 0, 5};
    EXPECT_EQ(lySetRectangularBoundsDataRect(bounds, &flat), LY_RESULT_INVALIDARGUMENT);
    // Exactly one report, under the plain name: the rect form passes the failure on without
    // reporting it a second time.
    EXPECT_THAT(reports,
                ::testing::ElementsAre(std::pair<std::string, std::string>("lySetRectangularBoundsData", "width")));
    // The inner call logs first with the details, then the rect form adds a line of its own as the
    // error passes through.
    EXPECT_THAT(LogMessages(),
                ::testing::ElementsAre(InvalidArgumentLine("lySetRectangularBoundsData", "width",
                                                           "The argument was: 0, but is required not be less than: 0."),
                                       "Error @ lySetRectangularBoundsDataRect"));
}

// Rectangles that only share an edge do not intersect. The expected answers fit x < 10 and x +
// width > 0 for these bounds, and the same for y and height.
TEST_F(BoundsApi, IntersectionIsStrict) {
    LY_HANDLE bounds = Rectangle(0, 0, 10, 10);
    struct Case {
        LY_RECT rect;
        LY_BOOL intersects;
    };
    // At x 9.5, 9.5 < 10 and 14.5 > 0 give true; at x 10 the first test fails. Sizes are not
    // checked or normalised: width 0 at x 5 still counts, and x 15 with width -10 does not,
    // although it spans 5 to 15. The NaN rows need comparisons that must hold, because a negated
    // "lies outside" test would answer true for them.
    const Case cases[] = {
        {{10, 0, 5, 5}, LY_FALSE},   {{9.5, 0, 5, 5}, LY_TRUE},   {{5, 0, 0, 5}, LY_TRUE},
        {{0, 0, 0, 5}, LY_FALSE},    {{10, 0, 0, 5}, LY_FALSE},   {{0, 10, 5, 5}, LY_FALSE},
        {{5, 5, -2, -2}, LY_TRUE},   {{15, 0, -10, 5}, LY_FALSE}, {{-5, -5, 20, 20}, LY_TRUE},
        {{kNaN, 0, 5, 5}, LY_FALSE}, {{0, kNaN, 5, 5}, LY_FALSE}, {{0, 0, kNaN, 5}, LY_FALSE},
        {{0, 0, 5, kNaN}, LY_FALSE},
    };
    for (const Case& c : cases) {
        // Both answers start from the marker 7, so a call that returns OK without writing its
        // answer fails the comparison.
        LY_BOOL plain = 7;
        LY_BOOL rect = 7;
        EXPECT_EQ(lyBoundsIntersect(bounds, c.rect.X, c.rect.Y, c.rect.Width, c.rect.Height, &plain), LY_RESULT_OK);
        EXPECT_EQ(lyBoundsIntersectRect(bounds, &c.rect, &rect), LY_RESULT_OK);
        EXPECT_EQ(plain, c.intersects) << c.rect.X << " " << c.rect.Y << " " << c.rect.Width << " " << c.rect.Height;
        EXPECT_EQ(rect, c.intersects);
    }
    // Here the NaN sits in the stored bounds instead of the argument, which is possible because x
    // is stored unchecked.
    LY_BOOL nanBounds = 7;
    EXPECT_EQ(lyBoundsIntersect(Rectangle(kNaN, 0, 10, 10), 0, 0, 5, 5, &nanBounds), LY_RESULT_OK);
    EXPECT_EQ(nanBounds, LY_FALSE);
}

// Intersection reads its rectangle through lyGetRectangularBoundsData, so each way of spoiling the
// bounds must surface there first and come out of lyBoundsIntersect with the same result code.
TEST_F(BoundsApi, RectanglesNeedRectangularBoundsWithACompleteRectangle) {
    LY_HANDLE none = NewBounds(LY_BOUNDSTYPE_NONE);
    LY_HANDLE unset = NewBounds(LY_BOUNDSTYPE_RECTANGULAR);
    LY_HANDLE withoutWidth = Rectangle(1, 2, 3, 4);
    DataOf(withoutWidth).RemoveProperty("Width");
    LY_HANDLE integerHeight = Rectangle(1, 2, 3, 4);
    // The number is still 4 but its kind is now integer, and the getter does not convert it.
    Lyra::FindOrCreateProperty(DataOf(integerHeight), "Height").SetIntegerValue(4);
    LY_BOOL intersects = 7;
    // The -1 values cannot come from the stored rectangle, so they show which outputs were written
    // before a failure.
    double x = 0, y = 0, width = -1, height = -1;
    struct Case {
        LY_HANDLE bounds;
        LY_RESULT result;
        const char* failing;
    };
    const Case cases[] = {
        {none, LY_RESULT_INVALIDBOUNDSTYPE, "Invalid bounds type @ lyGetRectangularBoundsData"},
        {unset, LY_RESULT_INVALIDPROPERTYTYPE, "Error @ lyGetRectangularBoundsData"},
        {withoutWidth, LY_RESULT_NOTFOUND, "Error @ lyGetRectangularBoundsData"},
        {integerHeight, LY_RESULT_INVALIDPROPERTYTYPE, "Error @ lyGetRectangularBoundsData"},
    };
    for (const Case& c : cases) {
        // The log keeps growing across the rows, so the two new lines are counted from here.
        const size_t before = LogMessages().size();
        EXPECT_EQ(lyBoundsIntersect(c.bounds, 0, 0, 1, 1, &intersects), c.result);
        const auto lines = LogMessages();
        // Must stop the test on failure: with fewer than two lines the index below would wrap
        // around. More than two are allowed, since only the last two are compared.
        ASSERT_GE(lines.size(), before + 2);
        EXPECT_EQ(lines[lines.size() - 2], c.failing);
        EXPECT_EQ(lines.back(), "Error @ lyBoundsIntersect");
    }
    // None of the four failed calls wrote an answer.
    EXPECT_EQ(intersects, 7);
    // The sizes are valid, so the bounds type is the only thing left to refuse.
    EXPECT_EQ(lySetRectangularBoundsData(none, 0, 0, 1, 1), LY_RESULT_INVALIDBOUNDSTYPE);
    EXPECT_EQ(lyGetRectangularBoundsData(integerHeight, &x, &y, &width, &height), LY_RESULT_INVALIDPROPERTYTYPE);
    // The getter writes outputs as it goes: width is read as 3, then the integer height stops it.
    // Callers cannot treat the outputs as untouched after an error.
    EXPECT_EQ(width, 3) << "what was read before the failure stays";
    EXPECT_EQ(height, -1);
    // A string is not converted to a bounds type either, even when its text is a number.
    Lyra::FindOrCreateProperty(*Lyra::ObjectFromHandle(none), "BoundsType").SetStringValue("2");
    LY_BOUNDSTYPE type{};
    EXPECT_EQ(lyGetBoundsType(none, &type), LY_RESULT_INVALIDPROPERTYTYPE);
    EXPECT_EQ(LogMessages().back(), "Invalid property type @ lyGetBoundsType");
}

}  // namespace
