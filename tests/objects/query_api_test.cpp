// The query family through its entry points: the checks in their order,
// the bounds handle, and the window ids by the size protocol.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/objects/object_api_fixture.h"
#include "tests/objects/received_query.h"

using namespace LyraTest;

namespace {

// Checks the calls that read a query: its bounds, the count of its window ids and a single id by
// index. The queries come from NewReceivedQuery, which fills a plain bag the way the engine would
// and has the context turn it into a typed query. Tests then use the C calls, and look at the log
// to tell an ordinary miss from a reported failure.
class QueryApi : public ObjectApiTest {
protected:
    // Null bounds leave the "Bounds" property out of the received data altogether, while an empty
    // list of ids still stores an empty "WindowIds" array.
    LY_HANDLE Query(const std::shared_ptr<Lyra::PropertyBag>& bounds, std::initializer_list<const char*> windowIds) {
        return Hold(NewReceivedQuery(*Context(), bounds, windowIds));
    }
    const LY_RECT rect_{1, 2, 3, 4};
};

// Rows with several bad arguments name the one reported first. For lyGetQueryWindowId that order
// is the size pointer, the buffer, the index and last the query handle.
TEST_F(QueryApi, ChecksComeInOrderWithTheirTexts) {
    LY_HANDLE query = Query(nullptr, {"a"});
    LY_HANDLE bag = MakeBag();
    LY_HANDLE held = bag;
    int size = 4;
    int zero = 0;
    // Left unset because it only has to be non-null: the index -1 is refused before anything is
    // written.
    char buffer[8];
    ExpectRefused({
        {"lyGetQueryBounds", "phBounds", "The argument was NULL.", [&] { return lyGetQueryBounds(nullptr, nullptr); }},
        {"lyGetQueryBounds", "phBounds", "The argument was not an empty handle which is required for assignment.",
         [&] { return lyGetQueryBounds(query, &held); }},
        {"lyGetQueryBounds", "hQuery", "The handle must be a valid Query",
         [&] {
             LY_HANDLE out = LY_EMPTY_HANDLE;
             return lyGetQueryBounds(bag, &out);
         }},
        {"lyGetQueryWindowIdCount", "pWindowIdsCount", "The argument was NULL.",
         [&] { return lyGetQueryWindowIdCount(nullptr, nullptr); }},
        {"lyGetQueryWindowIdCount", "hQuery", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetQueryWindowIdCount(nullptr, &size); }},
        {"lyGetQueryWindowId", "pWindowIdSize", "The argument was NULL.",
         [&] { return lyGetQueryWindowId(nullptr, -1, nullptr, nullptr); }},
        {"lyGetQueryWindowId", "pWindowId", "The argument was a NULL string but size was not 0.",
         [&] { return lyGetQueryWindowId(nullptr, -1, nullptr, &size); }},
        {"lyGetQueryWindowId", "windowIdIndex", "The argument was: -1, but is required not be less than: 0.",
         [&] { return lyGetQueryWindowId(nullptr, -1, buffer, &size); }},
        {"lyGetQueryWindowId", "hQuery", "The handle must not be LY_EMPTY_HANDLE.",
         [&] { return lyGetQueryWindowId(nullptr, 0, nullptr, &zero); }},
    });
    EXPECT_EQ(size, 4);
}

TEST_F(QueryApi, BoundsComeWithAReferenceAndStayTheQuerys) {
    LY_HANDLE query = Query(ReceivedBounds(*Context(), LY_BOUNDSTYPE_RECTANGULAR, &rect_), {});
    LY_HANDLE bounds = LY_EMPTY_HANDLE;
    ASSERT_EQ(lyGetQueryBounds(query, &bounds), LY_RESULT_OK);
    LY_INTERACTIONOBJECTTYPE type{};
    EXPECT_EQ(lyGetObjectType(bounds, &type), LY_RESULT_OK);
    EXPECT_EQ(type, LY_INTERACTIONOBJECTTYPE_BOUNDS);
    LY_RECT read{};
    EXPECT_EQ(lyGetRectangularBoundsDataRect(bounds, &read), LY_RESULT_OK);
    EXPECT_EQ(read.Height, 4);
    // Keeps the bare handle value for the comparison and holds no reference.
    const LY_HANDLE first = bounds;
    // The release also empties the variable, which the next lyGetQueryBounds needs, since it
    // refuses an out-parameter that is not empty.
    EXPECT_EQ(lyReleaseObject(&bounds), LY_RESULT_OK);
    ASSERT_EQ(lyGetQueryBounds(query, &bounds), LY_RESULT_OK);
    EXPECT_EQ(bounds, first) << "the query still holds its bounds";
    lyReleaseObject(&bounds);

    LY_HANDLE without = Query(nullptr, {});
    // The miss must leave the out-parameter empty.
    EXPECT_EQ(lyGetQueryBounds(without, &bounds), LY_RESULT_NOTFOUND);
    EXPECT_EQ(bounds, LY_EMPTY_HANDLE);
    EXPECT_TRUE(LogMessages().empty()) << "a query without bounds is no failure";
}

TEST_F(QueryApi, WindowIdsInTheOrderReceived) {
    LY_HANDLE query = Query(nullptr, {"first", "abcde"});
    int count = 0;
    EXPECT_EQ(lyGetQueryWindowIdCount(query, &count), LY_RESULT_OK);
    EXPECT_EQ(count, 2);
    ExpectStringProtocol([&](char* buffer, int* size) { return lyGetQueryWindowId(query, 1, buffer, size); }, "abcde");
    // Index 2 is one past the last of two ids. The size must stay 3, because there is no id whose
    // length could be reported.
    int size = 3;
    char buffer[3];
    EXPECT_EQ(lyGetQueryWindowId(query, 2, buffer, &size), LY_RESULT_NOTFOUND);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(LogMessages().back(), "Window ID not found @ lyGetQueryWindowId");

    // The engine always sends the list; one missing or of another kind is
    // no list of ids.
    LY_HANDLE withoutList =
        Hold(Context()->CreateObject(LY_INTERACTIONOBJECTTYPE_QUERY, Context()->CreatePropertyBag())->GetHandle());
    EXPECT_EQ(lyGetQueryWindowIdCount(withoutList, &count), LY_RESULT_OK);
    EXPECT_EQ(count, 0);
    // Relies on the id list being the second property of a query. A string in its place is a wrong
    // kind and an error, while the missing list above simply counted 0.
    Lyra::ObjectFromHandle(withoutList)->GetProperties()[1]->SetStringValue("a");
    EXPECT_EQ(lyGetQueryWindowIdCount(withoutList, &count), LY_RESULT_INVALIDPROPERTYTYPE);
}

}  // namespace
