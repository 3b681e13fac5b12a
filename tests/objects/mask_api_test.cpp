// The mask family through its entry points: the checks in their order, the
// cell limit (also where 32 bits would wrap), replacing and removing a mask,
// its data by the size protocol, and the mask bounds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "objects/interactor.h"
#include "objects/property.h"
#include "tests/objects/object_api_fixture.h"

using namespace LyraTest;
using ::testing::ElementsAre;

namespace {

// The helpers pass their handles to Hold, so the fixture releases them in TearDown and a test must
// not release them itself.
class MaskApi : public ObjectApiTest {
protected:
    LY_HANDLE NewInteractor() {
        return Hold(Lyra::Interactor::Create(Context(), "button", "panel", "window")->GetHandle());
    }
    // A mask of those counts holding the bytes 1, 2, 3, ...
    LY_HANDLE NewMask(LY_HANDLE interactor, int columns, int rows) {
        // The cast comes before the multiplication, so the product is formed in size_t and not in
        // int. Counts of 3 and 2 give six bytes holding 1 to 6, which lets a reader check the
        // order as well as the amount.
        std::vector<unsigned char> bytes(static_cast<size_t>(columns) * rows);
        std::iota(bytes.begin(), bytes.end(), 1);
        LY_HANDLE mask = LY_EMPTY_HANDLE;
        EXPECT_EQ(lyCreateMask(interactor, &mask, LY_MASKTYPE_DEFAULT, columns, rows, bytes.data()), LY_RESULT_OK);
        return Hold(mask);
    }
    // A failure becomes the empty handle, so a test can compare the result directly. A handle that
    // was found is one more reference to give back, hence the Hold on success.
    LY_HANDLE MaskOf(LY_CONSTHANDLE interactor) {
        LY_HANDLE mask = LY_EMPTY_HANDLE;
        if (lyGetMask(interactor, &mask) != LY_RESULT_OK) return LY_EMPTY_HANDLE;
        return Hold(mask);
    }
};

// Each lyCreateMask row mends the argument refused before it or changes how it is wrong, and
// leaves the later ones bad. The parameter named in the log therefore proves the order of the
// checks and not just that they exist.
TEST_F(MaskApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE interactor = NewInteractor();
    LY_HANDLE mask = NewMask(interactor, 1, 1);
    // A filled handle variable is needed for the row that refuses to overwrite one.
    LY_HANDLE held = mask;
    LY_HANDLE out = LY_EMPTY_HANDLE;
    const unsigned char byte = 0;
    int count = 0;
    LY_RECT rect{};
    const std::string null = "The argument was NULL.";
    const std::string empty = "The handle must not be LY_EMPTY_HANDLE.";
    const auto create = [&](LY_HANDLE target, LY_HANDLE* phMask, int type, int columns, int rows,
                            const unsigned char* data) {
        // The cast lets the table pass 2, a number the mask type check must refuse.
        return lyCreateMask(target, phMask, static_cast<LY_MASKTYPE>(type), columns, rows, data);
    };
    // For lyCreateMask the order is data, row count, column count, mask type, output pointer,
    // output content and last the interactor. The row for lyRemoveMask passes a live mask, so it
    // is refused for its type and not for being empty.
    ExpectRefused({
        {"lyCreateMask", "pData", null, [&] { return create(nullptr, nullptr, 2, 0, 0, nullptr); }},
        {"lyCreateMask", "rowCount", "The argument was: 0, but is required not be less than: 0.",
         [&] { return create(nullptr, nullptr, 2, 0, 0, &byte); }},
        {"lyCreateMask", "rowCount", "The argument was: -3, but is required not be less than: 0.",
         [&] { return create(nullptr, nullptr, 2, 0, -3, &byte); }},
        {"lyCreateMask", "columnCount", "The argument was: 0, but is required not be less than: 0.",
         [&] { return create(nullptr, nullptr, 2, 0, 1, &byte); }},
        {"lyCreateMask", "maskType", "The argument was an invalid LY_MASKTYPE.",
         [&] { return create(nullptr, nullptr, 2, 1, 1, &byte); }},
        {"lyCreateMask", "phMask", null, [&] { return create(nullptr, nullptr, 1, 1, 1, &byte); }},
        {"lyCreateMask", "phMask", "The argument was not an empty handle which is required for assignment.",
         [&] { return create(nullptr, &held, 1, 1, 1, &byte); }},
        {"lyCreateMask", "hInteractor", empty, [&] { return create(nullptr, &out, 1, 1, 1, &byte); }},
        {"lyRemoveMask", "hInteractor", "The handle must be a valid Interactor", [&] { return lyRemoveMask(mask); }},
        {"lyGetMask", "phMask", null, [&] { return lyGetMask(nullptr, nullptr); }},
        {"lyGetMask", "hInteractor", empty, [&] { return lyGetMask(nullptr, &out); }},
        {"lyGetMaskData", "pRowCount", null,
         [&] { return lyGetMaskData(nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"lyGetMaskData", "pColumnCount", null,
         [&] { return lyGetMaskData(nullptr, nullptr, &count, nullptr, nullptr); }},
        {"lyGetMaskData", "hMask", "The handle must be a valid Mask",
         [&] { return lyGetMaskData(interactor, &count, &count, nullptr, nullptr); }},
        {"lySetMaskBounds", "pBounds", null, [&] { return lySetMaskBounds(nullptr, nullptr); }},
        {"lySetMaskBounds", "hInteractor", empty, [&] { return lySetMaskBounds(nullptr, &rect); }},
        {"lyClearMaskBounds", "hInteractor", empty, [&] { return lyClearMaskBounds(nullptr); }},
        {"lyGetMaskBounds", "pBounds", null, [&] { return lyGetMaskBounds(nullptr, nullptr); }},
        {"lyGetMaskBounds", "hInteractor", empty, [&] { return lyGetMaskBounds(nullptr, &rect); }},
    });
    // Both variables were passed as outputs to refused calls, so their starting values show that a
    // refusal writes nothing.
    EXPECT_EQ(out, LY_EMPTY_HANDLE);
    EXPECT_EQ(count, 0);
}

// Counts whose product wraps in 32 bits to exactly the limit are refused too.
TEST_F(MaskApi, AtMost65536CellsRefusedQuietly) {
    // The buffer holds just enough for the largest accepted mask. The larger cases pass it too, so
    // they have to be turned away before bytes beyond its end are read.
    const std::vector<unsigned char> bytes(65536, 7);
    struct Case {
        int columns;
        int rows;
        LY_RESULT result;
    };
    // 65536 x 65536 is 2^32 and would wrap to 0 in 32 bits, while 65536 x 65537 would wrap to
    // 65536, the limit itself. Squaring 0x7FFFFFFF would wrap to 1. A product formed in 32 bits
    // would let all three through.
    for (const Case& c : {Case{256, 256, LY_RESULT_OK}, Case{65536, 1, LY_RESULT_OK}, Case{1, 65536, LY_RESULT_OK},
                          Case{256, 257, LY_RESULT_MASKTOOLARGE}, Case{65537, 1, LY_RESULT_MASKTOOLARGE},
                          Case{65536, 65536, LY_RESULT_MASKTOOLARGE}, Case{65536, 65537, LY_RESULT_MASKTOOLARGE},
                          Case{0x7FFFFFFF, 0x7FFFFFFF, LY_RESULT_MASKTOOLARGE}}) {
        LY_HANDLE interactor = NewInteractor();
        // Every round starts with a small mask in place, so a refused creation can be shown to
        // leave it attached.
        LY_HANDLE former = NewMask(interactor, 1, 1);
        LY_HANDLE mask = LY_EMPTY_HANDLE;
        EXPECT_EQ(lyCreateMask(interactor, &mask, LY_MASKTYPE_DEFAULT, c.columns, c.rows, bytes.data()), c.result)
            << c.columns << " x " << c.rows;
        if (c.result == LY_RESULT_OK) {
            EXPECT_EQ(MaskOf(interactor), Hold(mask));
        } else {
            EXPECT_EQ(mask, LY_EMPTY_HANDLE);
            EXPECT_EQ(MaskOf(interactor), former) << "the former mask stays";
        }
    }
    // Exceeding the limit is told by the result code alone, with no log line and no call of the
    // invalid-argument handler.
    EXPECT_TRUE(LogMessages().empty());
    EXPECT_TRUE(reports.empty());

    // Through its hook without the checks, a negative count is no size.
    LY_HANDLE interactor = NewInteractor();
    LY_HANDLE mask = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyCreateMask_impl(interactor, &mask, LY_MASKTYPE_DEFAULT, -2, 3, bytes.data()), LY_RESULT_MASKTOOLARGE);
    // Two negative counts multiply to 6, which is well under the limit, so testing the product
    // alone would accept them. The signs have to be looked at separately.
    EXPECT_EQ(lyCreateMask_impl(interactor, &mask, LY_MASKTYPE_DEFAULT, -2, -3, bytes.data()), LY_RESULT_MASKTOOLARGE);
    EXPECT_EQ(mask, LY_EMPTY_HANDLE);
}

TEST_F(MaskApi, ReplacedAndRemoved) {
    LY_HANDLE interactor = NewInteractor();
    EXPECT_EQ(lyRemoveMask(interactor), LY_RESULT_OK) << "nothing to remove is no failure";
    LY_HANDLE none = LY_EMPTY_HANDLE;
    EXPECT_EQ(lyGetMask(interactor, &none), LY_RESULT_NOTFOUND);
    EXPECT_EQ(none, LY_EMPTY_HANDLE);

    // Both handles stay held, so the first mask's object outlives its place on the interactor.
    LY_HANDLE first = NewMask(interactor, 2, 3);
    LY_HANDLE second = NewMask(interactor, 3, 2);
    // Replacing attaches a new object and does not refill the old one, which is why the first mask
    // can still report its own 2 columns below.
    EXPECT_NE(first, second);
    EXPECT_EQ(MaskOf(interactor), second);
    int columns = 0;
    int rows = 0;
    EXPECT_EQ(lyGetMaskData(first, &columns, &rows, nullptr, nullptr), LY_RESULT_OK)
        << "a replaced mask stays readable";
    EXPECT_EQ(columns, 2);

    EXPECT_EQ(lyRemoveMask(interactor), LY_RESULT_OK);
    EXPECT_EQ(lyGetMask(interactor, &none), LY_RESULT_NOTFOUND);
    EXPECT_TRUE(LogMessages().empty());
}

TEST_F(MaskApi, DataByTheSizeProtocolNeverThroughNull) {
    LY_HANDLE mask = NewMask(NewInteractor(), 3, 2);
    int columns = 0;
    int rows = 0;
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, nullptr, nullptr), LY_RESULT_OK);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 2);

    int size = 0;
    // A NULL buffer with a size pointer is a question: the call succeeds although size came in as
    // 0, and answers 3 x 2 = 6.
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 6);

    // One byte more than the mask needs, filled with a marker, so that a write past the sixth byte
    // would show.
    std::vector<unsigned char> buffer(7, 0xEE);
    // The counts are reset so that the values checked below must come from this call, even though
    // it fails.
    columns = rows = 0;
    size = 5;
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, buffer.data(), &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(columns, 3) << "the counts are written before the size is negotiated";
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(buffer, std::vector<unsigned char>(7, 0xEE));

    // A size larger than needed is accepted and corrected to the 6 bytes written; the seventh
    // keeps its marker.
    size = 7;
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, buffer.data(), &size), LY_RESULT_OK);
    EXPECT_EQ(size, 6);
    EXPECT_THAT(buffer, ElementsAre(1, 2, 3, 4, 5, 6, 0xEE));

    // The pair is not checked: a NULL buffer receives nothing at any size.
    for (int given : {6, 100}) {
        size = given;
        EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, nullptr, &size), LY_RESULT_OK) << given;
        EXPECT_EQ(size, 6);
    }
    // A negative size is too small even without a buffer, but the needed size is still written
    // back.
    size = -1;
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, nullptr, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 6);
    EXPECT_TRUE(LogMessages().empty());
    EXPECT_TRUE(reports.empty());

    // Data changed through the generic property family.
    auto& object = *Lyra::Mask::Get(mask);
    object.data->ClearValue();
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, nullptr, &size), LY_RESULT_NOTFOUND);
    // The data is still cleared at this point, yet the result is a type error and not a miss: the
    // row count is read as an integer, and the text "two" is none.
    object.rowCount->SetStringValue("two");
    EXPECT_EQ(lyGetMaskData(mask, &columns, &rows, nullptr, nullptr), LY_RESULT_INVALIDPROPERTYTYPE);
    // The log was empty until these two failures, so each accounts for one line. The cleared value
    // logs no text ahead of the function name.
    EXPECT_THAT(LogMessages(), ElementsAre(" @ lyGetMaskData", "Invalid property type @ lyGetMaskData"));
}

TEST_F(MaskApi, BoundsNeedNoMaskAndOutliveIt) {
    LY_HANDLE interactor = NewInteractor();
    LY_RECT read{-1, -1, -1, -1};
    EXPECT_EQ(lyGetMaskBounds(interactor, &read), LY_RESULT_NOTFOUND);
    EXPECT_EQ(lyClearMaskBounds(interactor), LY_RESULT_OK);

    const LY_RECT first{10, 20, 30, 40};
    const LY_RECT second{1.5, 2.5, 3.5, 4.5};
    EXPECT_EQ(lySetMaskBounds(interactor, &first), LY_RESULT_OK);
    // Setting again replaces the earlier rectangle without clearing it first. The fractions show
    // that the values are not cut to integers.
    EXPECT_EQ(lySetMaskBounds(interactor, &second), LY_RESULT_OK);
    // The mask comes and goes between setting and reading the bounds, so the read below proves
    // that removing a mask leaves them alone.
    NewMask(interactor, 1, 1);
    EXPECT_EQ(lyRemoveMask(interactor), LY_RESULT_OK);
    ASSERT_EQ(lyGetMaskBounds(interactor, &read), LY_RESULT_OK);
    EXPECT_EQ(read.X, 1.5);
    EXPECT_EQ(read.Y, 2.5);
    EXPECT_EQ(read.Width, 3.5);
    EXPECT_EQ(read.Height, 4.5);

    EXPECT_EQ(lyClearMaskBounds(interactor), LY_RESULT_OK);
    EXPECT_EQ(lyGetMaskBounds(interactor, &read), LY_RESULT_NOTFOUND);
    EXPECT_TRUE(LogMessages().empty());

    // A bag that lost a value fails and leaves the caller's rectangle.
    EXPECT_EQ(lySetMaskBounds(interactor, &first), LY_RESULT_OK);
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    lyProperty* property = nullptr;
    ASSERT_EQ(lyGetProperty(interactor, &property, "MaskBounds"), LY_RESULT_OK);
    // The bounds are stored as an object under "MaskBounds", with properties such as "Width". That
    // lets the test take one value out through the generic property calls.
    ASSERT_EQ(lyGetPropertyValueAsObject(property, &bag), LY_RESULT_OK);
    EXPECT_EQ(lyRemoveProperty(Hold(bag), "Width"), LY_RESULT_OK);
    read = LY_RECT{-1, -1, -1, -1};
    EXPECT_EQ(lyGetMaskBounds(interactor, &read), LY_RESULT_NOTFOUND);
    // X is still in the bag, but the caller's X stays -1: the rectangle is not filled piece by
    // piece while a later value may be missing.
    EXPECT_EQ(read.X, -1);
    // Bounds that were never set are a quiet miss, as the empty log above shows. Bounds with a
    // value missing give the same result code but do log.
    EXPECT_THAT(LogMessages(), ElementsAre("Property not found @ lyGetMaskBounds"));
}

}  // namespace
