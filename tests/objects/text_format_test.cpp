// The text form of objects: the exact lines for every kind of value, array
// bags, literal names, and the limits that keep cyclic and deep trees finite.
#include "objects/text_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "api/common/address_text.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "tests/objects/test_object.h"
#include "tests/support/test_context.h"

namespace {

using Lyra::FormatObjectAsString;
using Lyra::Property;
using Lyra::PropertyBag;
using LyraTest::TestContext;

// Checks the object formatter by building small trees of property bags, formatting the root and
// comparing the whole text or telling parts of it. Handle counts and addresses differ from bag to
// bag and run to run, so the expected text is put together with Head() from the live objects. The
// bags come from Bag() and share the fixture's context, which is made anew for each test.
class TextFormatTest : public ::testing::Test {
protected:
    std::shared_ptr<PropertyBag> Bag(LY_PROPERTYBAGTYPE type = LY_PROPERTYBAGTYPE_OBJECT, bool isArray = false) {
        return PropertyBag::Create(context, type, isArray);
    }

    std::shared_ptr<TestContext> context = TestContext::Make();
};

// The first line of an object, up to its address.
std::string Head(const Lyra::IInteractionObject& object) {
    // Reads the handle count at the moment of the call, so the text matches only while no handle
    // is taken or released between formatting and this call. InternalGetHandle leaves the count
    // alone: a bag without handles still shows #0 afterwards.
    return object.GetTypeName() + " #" + std::to_string(object.GetHandleCount()) + " @" +
           Lyra::FormatAddress(object.InternalGetHandle());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

TEST_F(TextFormatTest, NestedBagFormatsAsEightLines) {
    auto outer = Bag();
    auto inner = Bag();
    outer->CreateProperty("a", LY_PROPERTYFLAG_NONE)->SetIntegerValue(5);
    outer->CreateProperty("b", LY_PROPERTYFLAG_NONE)->SetObjectValue(inner);
    inner->CreateProperty("c", LY_PROPERTYFLAG_NONE)->SetStringValue("x");
    // One handle on the outer bag and none on the inner make their counts differ, #1 against #0,
    // so a count taken from the wrong object would show.
    const LY_HANDLE handle = outer->GetHandle();

    // A nested object's braces stand four spaces in and its properties six, against zero and two
    // for the root. No line break follows the last brace.
    EXPECT_EQ(FormatObjectAsString(*outer),
              Head(*outer) + "\n{\n  a: 5\n  b: " + Head(*inner) + "\n    {\n      c: \"x\"\n    }\n}");
    // Sixteen characters reach just past the @, leaving out the address, which can't be known
    // beforehand.
    EXPECT_EQ(Head(*outer).substr(0, 16), "PropertyBag #1 @");
    EXPECT_EQ(Head(*inner).substr(0, 16), "PropertyBag #0 @");
    Lyra::ObjectFromHandle(handle)->ReleaseHandle();
}

TEST_F(TextFormatTest, EmptyBagFormatsAsThreeLines) {
    auto bag = Bag();
    EXPECT_EQ(FormatObjectAsString(*bag), Head(*bag) + "\n{\n}");
}

TEST_F(TextFormatTest, EveryKindOfValueHasItsText) {
    // One byte each for zero, a single hex digit and two digits: they come out as 0, a and ff, in
    // lower case without padding, with a comma after the last one too.
    const unsigned char bytes[] = {0x00, 0x0A, 0xFF};
    struct Case {
        const char* what;
        std::function<void(Property&)> set;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", [](Property& p) { p.ClearValue(); }, "empty"},
        {"object holding nothing", [](Property& p) { p.SetObjectValue(nullptr); }, "empty"},
        {"integer", [](Property& p) { p.SetIntegerValue(-42); }, "-42"},
        {"large integer", [](Property& p) { p.SetIntegerValue(1234567); }, "1234567"},
        {"real", [](Property& p) { p.SetRealValue(0.5); }, "0.500000"},
        {"large real", [](Property& p) { p.SetRealValue(1e20); }, "100000000000000000000.000000"},
        {"negative real", [](Property& p) { p.SetRealValue(-2.25); }, "-2.250000"},
        {"string, unescaped", [](Property& p) { p.SetStringValue("say \"hi\"\n"); }, "\"say \"hi\"\n\""},
        {"empty string", [](Property& p) { p.SetStringValue(""); }, "\"\""},
        {"blob", [&](Property& p) { p.SetBlobValue(bytes, 3); }, "#3 [0,a,ff,]"},
        {"unknown type", [](Property& p) { p.valueType = static_cast<LY_PROPERTYVALUETYPE>(99); }, "?"},
    };
    for (const Case& c : cases) {
        auto bag = Bag();
        // The text expected in each case is what follows "v: ". A fresh bag per case keeps one
        // value from showing up in the next comparison.
        c.set(*bag->CreateProperty("v", LY_PROPERTYFLAG_NONE));
        EXPECT_EQ(FormatObjectAsString(*bag), Head(*bag) + "\n{\n  v: " + c.text + "\n}") << c.what;
    }
}

TEST_F(TextFormatTest, NumbersAfterABlobAreDecimalAgain) {
    auto bag = Bag();
    const unsigned char bytes[] = {0xAB, 0x10};
    // Blob bytes are written in hex. If that setting leaked into what follows, 255 would come out
    // as ff and the handle count 11 as b.
    bag->CreateProperty("blob", LY_PROPERTYFLAG_NONE)->SetBlobValue(bytes, 2);
    bag->CreateProperty("n", LY_PROPERTYFLAG_NONE)->SetIntegerValue(255);
    auto inner = Bag();
    bag->CreateProperty("o", LY_PROPERTYFLAG_NONE)->SetObjectValue(inner);
    // Counts up to 9 look the same in both bases, so it takes more handles than that to tell hex
    // from decimal in the heading.
    std::vector<LY_HANDLE> handles(11);
    for (LY_HANDLE& handle : handles) handle = inner->GetHandle();

    const std::string text = FormatObjectAsString(*bag);
    EXPECT_NE(text.find("  blob: #2 [ab,10,]\n  n: 255\n  o: PropertyBag #11 @"), std::string::npos) << text;
    for (LY_HANDLE handle : handles) Lyra::ObjectFromHandle(handle)->ReleaseHandle();
}

TEST_F(TextFormatTest, ArrayLikeBagsUseBracketsAndNoNames) {
    auto array = Bag(LY_PROPERTYBAGTYPE_ARRAY);
    // Both elements have the same empty name and yet stay separate entries, in the order they were
    // added.
    array->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetIntegerValue(3);
    array->CreateProperty("", LY_PROPERTYFLAG_NONE)->SetStringValue("s");
    EXPECT_EQ(FormatObjectAsString(*array), Head(*array) + "\n[\n  3,\n  \"s\",\n]");

    // An object bag with the array flag, as a snapshot's interactor list is.
    auto flagged = Bag(LY_PROPERTYBAGTYPE_OBJECT, true);
    flagged->CreateProperty("id-1", LY_PROPERTYFLAG_NONE);
    // A raw type of 0 is not the type of a new property: the untouched id-1 prints as empty, this
    // one as a question mark.
    flagged->CreateProperty("id-2", LY_PROPERTYFLAG_NONE)->valueType = static_cast<LY_PROPERTYVALUETYPE>(0);
    EXPECT_EQ(FormatObjectAsString(*flagged), Head(*flagged) + "\n[\n  empty,\n  ?,\n]");
}

TEST_F(TextFormatTest, LiteralNamesAreWrittenAsTheirText) {
    auto object = LyraTest::TestObject::Create(context);
    // TestObject gives Bounds its 7 while initializing its properties and leaves Data without a
    // value.
    EXPECT_EQ(FormatObjectAsString(*object), Head(*object) + "\n{\n  Data: empty\n  Bounds: 7\n}");
}

// Two references to itself would double the text at every level.
TEST_F(TextFormatTest, CyclesAreCutAtTheFirstRepetition) {
    auto bag = Bag();
    auto inner = Bag();
    bag->CreateProperty("self", LY_PROPERTYFLAG_NONE)->SetObjectValue(bag);
    bag->CreateProperty("again", LY_PROPERTYFLAG_NONE)->SetObjectValue(bag);
    bag->CreateProperty("inner", LY_PROPERTYFLAG_NONE)->SetObjectValue(inner);
    inner->CreateProperty("back", LY_PROPERTYFLAG_NONE)->SetObjectValue(bag);

    // A repeated object still gets its heading, then the cycle mark in place of a body. Under
    // "back" the repetition is found one level down, through inner, not just on the bag's own
    // properties.
    EXPECT_EQ(FormatObjectAsString(*bag),
              Head(*bag) + "\n{\n  self: " + Head(*bag) + " (cycle)\n  again: " + Head(*bag) +
                  " (cycle)\n  inner: " + Head(*inner) + "\n    {\n      back: " + Head(*bag) + " (cycle)\n    }\n}");
    // The same object twice side by side is no cycle.
    auto shared = Bag();
    auto holder = Bag();
    holder->CreateProperty("x", LY_PROPERTYFLAG_NONE)->SetObjectValue(shared);
    holder->CreateProperty("y", LY_PROPERTYFLAG_NONE)->SetObjectValue(shared);
    EXPECT_EQ(Count(FormatObjectAsString(*holder), " (cycle)"), 0u);

    // Undoes the links that lead back to the bag, since shared pointers in a ring would keep each
    // other alive. The property "inner" may stay, as it no longer leads back.
    bag->RemoveProperty("self");
    bag->RemoveProperty("again");
    inner->RemoveProperty("back");
}

TEST_F(TextFormatTest, NestingStopsAtTheLimit) {
    // Ten bags more than the limit, so that there are bags both at the cut and beyond it.
    const unsigned depth = Lyra::kMaxFormatNesting + 10;
    std::vector<std::shared_ptr<PropertyBag>> chain;
    for (unsigned i = 0; i < depth; ++i) {
        chain.push_back(Bag());
        if (i > 0) chain[i - 1]->CreateProperty("next", LY_PROPERTYFLAG_NONE)->SetObjectValue(chain[i]);
    }
    const std::string text = FormatObjectAsString(*chain.front());
    // The bags at index 0 to kMaxFormatNesting - 1 get a body. The next one is reduced to its
    // heading and a note, and the one after that doesn't appear at all.
    EXPECT_EQ(Count(text, "{"), Lyra::kMaxFormatNesting);
    EXPECT_EQ(Count(text, "}"), Lyra::kMaxFormatNesting);
    EXPECT_NE(text.find("next: " + Head(*chain[Lyra::kMaxFormatNesting]) + " (nested too deep)\n"), std::string::npos);
    EXPECT_EQ(text.find(Head(*chain[Lyra::kMaxFormatNesting + 1])), std::string::npos);
}

// A comma for the decimal point and digit grouping would change every number.
TEST_F(TextFormatTest, TheApplicationsLocaleDoesNotChangeNumbers) {
    // Under this locale a stream would write 1234567 as 1.234.567 and 1234.5 as 1.234,500000. The
    // grouping "\3" is a character of value 3, meaning groups of three digits.
    struct Grouping : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    auto bag = Bag();
    bag->CreateProperty("i", LY_PROPERTYFLAG_NONE)->SetIntegerValue(1234567);
    bag->CreateProperty("r", LY_PROPERTYFLAG_NONE)->SetRealValue(1234.5);
    // The locale object takes ownership of the facet, so nothing here deletes it. Streams created
    // from now on pick up the global locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    const std::string text = FormatObjectAsString(*bag);
    // Put back before the check, so that neither a failure message nor a later test runs under the
    // altered locale.
    std::locale::global(previous);
    EXPECT_NE(text.find("\n  i: 1234567\n  r: 1234.500000\n"), std::string::npos) << text;
}

}  // namespace
