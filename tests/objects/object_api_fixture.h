// The exported object families against a real context: an initialised
// environment with a captured log, handles the fixture gives back at the
// end, and the checks that several families share.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "context/context.h"
#include "lyra/client.h"
#include "objects/interaction_object_base.h"
#include "objects/literal_names.h"
#include "tests/support/log_capture.h"

namespace LyraTest {

// Stands in for an object class of that type: its tag and its built-in,
// literal-named "Data" are all that matter here.
template <LY_INTERACTIONOBJECTTYPE Type>
class FakeObject : public Lyra::InteractionObjectBase<FakeObject<Type>> {
public:
    static constexpr LY_INTERACTIONOBJECTTYPE kObjectType = Type;
    static constexpr const char* kTypeName = "Fake";

protected:
    void InitializeProperties() override { this->AddLiteralProperty(Lyra::LY_LITERAL_DATA, LY_PROPERTYFLAG_BUILTIN); }
};
using FakeAsyncData = FakeObject<LY_INTERACTIONOBJECTTYPE_ASYNCDATA>;
using FakeBehavior = FakeObject<LY_INTERACTIONOBJECTTYPE_BEHAVIOR>;

// A header that claims to be an object of that tag but is no longer alive.
struct DeadHeader : ListedHeader {
    explicit DeadHeader(uint32_t tag) : ListedHeader(tag) { alive = 0; }
    template <class H>
    H Handle() {
        return reinterpret_cast<H>(static_cast<ObjectHeaderBase*>(this));
    }
};

// The line the frame logs for an invalid argument.
inline std::string InvalidArgumentLine(const std::string& function, const std::string& parameter,
                                       const std::string& detail) {
    return "An invalid argument was passed as parameter: \"" + parameter + "\" when calling function: \"" + function +
           "\". " + detail + " @ " + function;
}

// One refused call: what it must report, and under which names.
struct RefusedCall {
    const char* function;
    const char* parameter;
    std::string detail;
    std::function<LY_RESULT()> call;
};

class ObjectApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(environment.result, LY_RESULT_OK);
        ASSERT_EQ(lySetInvalidArgumentHandler(&ObjectApiTest::RecordReport, this), LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&context, LY_FALSE), LY_RESULT_OK);
    }

    void TearDown() override {
        for (LY_HANDLE& handle : held_) lyReleaseObject(&handle);
        lyReleaseContext(&context);
    }

    std::shared_ptr<Lyra::Context> Context() const { return GetContext(context); }

    // The test gives this one back itself.
    LY_HANDLE NewBag(LY_PROPERTYBAGTYPE type = LY_PROPERTYBAGTYPE_OBJECT) {
        LY_HANDLE bag = LY_EMPTY_HANDLE;
        EXPECT_EQ(lyCreatePropertyBag(context, &bag, type), LY_RESULT_OK);
        return bag;
    }
    LY_HANDLE MakeBag(LY_PROPERTYBAGTYPE type = LY_PROPERTYBAGTYPE_OBJECT) { return Hold(NewBag(type)); }
    // Released by the fixture at the end.
    LY_HANDLE Hold(LY_HANDLE handle) {
        held_.push_back(handle);
        return handle;
    }

    lyProperty* AddProperty(LY_HANDLE object, const char* name) {
        lyProperty* property = nullptr;
        EXPECT_EQ(lyCreateProperty(object, &property, name), LY_RESULT_OK) << name;
        return property;
    }

    // Each call returns 6 and logs exactly its own invalid-argument line.
    void ExpectRefused(const std::vector<RefusedCall>& calls) const {
        for (const RefusedCall& refused : calls) {
            const size_t before = environment.log.Lines().size();
            EXPECT_EQ(refused.call(), LY_RESULT_INVALIDARGUMENT) << refused.function << " " << refused.parameter;
            const auto lines = environment.log.Lines();
            ASSERT_EQ(lines.size(), before + 1) << refused.function << " " << refused.parameter;
            EXPECT_EQ(lines.back().message, InvalidArgumentLine(refused.function, refused.parameter, refused.detail));
        }
    }

    std::vector<std::string> LogMessages() const {
        std::vector<std::string> messages;
        for (const LogLine& line : environment.log.Lines()) messages.push_back(line.message);
        return messages;
    }

    ScopedEnvironment environment;
    lyContext* context = LY_EMPTY_HANDLE;
    // What the invalid-argument handler was told: function and parameter.
    std::vector<std::pair<std::string, std::string>> reports;

private:
    static void RecordReport(const char* function, const char* parameter, void* self) {
        static_cast<ObjectApiTest*>(self)->reports.emplace_back(function, parameter);
    }

    std::vector<LY_HANDLE> held_;
};

// A string getter (buffer, size) on a text of at least one character: asking,
// a size one short, a non-NULL buffer of size 0, a NULL buffer with a
// negative size, and the exact size, which leaves the byte after the NUL.
using StringGetter = std::function<LY_RESULT(char*, int*)>;
inline void ExpectStringProtocol(const StringGetter& get, const std::string& text) {
    const int needed = static_cast<int>(text.size()) + 1;
    int size = 0;
    EXPECT_EQ(get(nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, needed);

    std::vector<char> buffer(text.size() + 2, '#');
    for (int given : {needed - 1, 0}) {
        size = given;
        EXPECT_EQ(get(buffer.data(), &size), LY_RESULT_BUFFERTOOSMALL) << given;
        EXPECT_EQ(size, needed);
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), '#')) << "untouched";
    }
    size = -1;
    EXPECT_EQ(get(nullptr, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, needed);

    size = needed;
    EXPECT_EQ(get(buffer.data(), &size), LY_RESULT_OK);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(std::string(buffer.data(), text.size()), text);
    EXPECT_EQ(buffer[text.size()], '\0');
    EXPECT_EQ(buffer[text.size() + 1], '#');
}

}  // namespace LyraTest
