// The connector against the engine simulator: what "CONNECT" carries, which
// message pipe names it accepts, and the bounded minor-version query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "objects/literal_names.h"
#include "objects/named_properties.h"
#include "objects/property.h"
#include "objects/property_bag.h"
#include "platform/platform.h"
#include "tests/transport/transport_fixture.h"
#include "transport/connector_pipe.h"
#include "transport/named_pipe_connector.h"
#include "transport/server_incompatibility_exception.h"

using namespace LyraTest;
using LyraSim::Reply;

namespace {

class ConnectorTest : public TransportTest {
protected:
    // Runs the context's own connector once without opening the connection it hands out, so a test
    // can tell a refused attempt from a connection that fails to open.
    bool ConnectOnce(std::shared_ptr<Lyra::IConnection>& connection) {
        return context_->GetConnector()->Connect(connection, "client-7");
    }
};

// Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23. Lower-case hex digits are
// refused, and so is a dash anywhere else.
bool IsUpperCaseGuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t index = 0; index < text.size(); ++index) {
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        const char c = text[index];
        if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

struct ClientModeCase {
    const char* name;
    std::function<void(Lyra::PropertyBag&)> set;
    uint32_t expected;
};

// WithParamInterface rather than TestWithParam, which would bring in a second ::testing::Test
// beside the fixture's own.
class ClientModeTest : public ConnectorTest, public ::testing::WithParamInterface<ClientModeCase> {};

TEST_P(ClientModeTest, ConnectCarriesTheClientAndTheLiteralTable) {
    GetParam().set(*context_->GetParams());
    std::shared_ptr<Lyra::IConnection> connection;
    ASSERT_TRUE(ConnectOnce(connection));
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->Open());

    // Counted after Open, so opening the connection must not send a second CONNECT.
    ASSERT_EQ(engine_.CountRequests("CONNECT"), 1u);
    std::optional<LyraSim::ConnectRequest> request;
    for (const auto& sent : engine_.Requests()) {
        if (sent.query == "CONNECT") request = LyraSim::ParseConnectRequest(sent.payload);
    }
    ASSERT_TRUE(request);
    EXPECT_EQ(request->protocolIdentifier, Lyra::LY_PROTOCOL_IDENTIFIER);
    EXPECT_TRUE(IsUpperCaseGuid(request->protocolIdentifier));
    EXPECT_EQ(request->clientVersionMajor, 1u);
    EXPECT_EQ(request->clientVersionMinor, 3u);
    EXPECT_EQ(request->clientId, "client-7");
    EXPECT_EQ(request->clientMode, GetParam().expected);
    // Asserted before the loop, which uses the same index for LiteralNameTable. Names are compared
    // by position, so a reordered table in the request fails too.
    ASSERT_EQ(request->literals.size(), 113u);
    for (size_t index = 0; index < request->literals.size(); ++index) {
        EXPECT_EQ(request->literals[index], Lyra::LiteralNameTable[index]);
    }
    // The loop shows only that request and table agree; this pins the last name itself.
    EXPECT_EQ(request->literals.back(), "LITERAL_LIST");
}

// Without the property the mode is 1, and the text "7" leaves it at 1 because a string is not
// converted; the integer 7 is sent as 7.
INSTANTIATE_TEST_SUITE_P(
    Params, ClientModeTest,
    ::testing::Values(
        ClientModeCase{"None", [](Lyra::PropertyBag&) {}, 1},
        ClientModeCase{
            "String", [](Lyra::PropertyBag& bag) { Lyra::FindOrCreateProperty(bag, "ClientMode").SetStringValue("7"); },
            1},
        ClientModeCase{"Integer",
                       [](Lyra::PropertyBag& bag) { Lyra::FindOrCreateProperty(bag, "ClientMode").SetIntegerValue(7); },
                       7}),
    [](const ::testing::TestParamInfo<ClientModeCase>& info) { return std::string(info.param.name); });

class PipeNameTest : public ConnectorTest, public ::testing::WithParamInterface<std::string> {};

// The name comes from outside: only a plain local pipe name is ever opened.
TEST_P(PipeNameTest, RefusedNameFailsTheAttempt) {
    engine_.SetReply("CONNECT", Reply::WithText(GetParam()));
    std::shared_ptr<Lyra::IConnection> connection;
    EXPECT_FALSE(ConnectOnce(connection));
    EXPECT_FALSE(connection);
}

// Either the local prefix is missing or what follows it is empty, a dot name, or holds a separator
// or a NUL. The last name needs its explicit length of 12 (9 for the prefix, then a, NUL, b): read
// as a C string it would end after "a" and look like a plain name.
INSTANTIATE_TEST_SUITE_P(Names, PipeNameTest,
                         ::testing::Values("", "lyra", "\\\\.\\pipe\\", "\\\\.\\pipe\\.", "\\\\.\\pipe\\..",
                                           "\\\\.\\pipe\\a/b", "\\\\.\\pipe\\a\\b", "\\\\server\\pipe\\lyra",
                                           std::string("\\\\.\\pipe\\a\0b", 12)));

// The connector judges only the form of the name; that nobody serves it shows when the connection
// is opened.
TEST_F(ConnectorTest, PlainNameNobodyServesIsAcceptedButDoesNotOpen) {
    engine_.SetReply("CONNECT", Reply::WithText("\\\\.\\pipe\\nobody-serves-this"));
    std::shared_ptr<Lyra::IConnection> connection;
    ASSERT_TRUE(ConnectOnce(connection));
    EXPECT_FALSE(connection->Open());
    EXPECT_FALSE(connection->IsOpen());
}

TEST_F(ConnectorTest, LateMinorVersionAnswerOutlivesTheConnector) {
    engine_.SetReply("GET_MINORVERSION", Reply::WithText("3", Lyra::LY_MINOR_VERSION_WAIT_MS + 200));
    {
        // A connector of its own, apart from the context's, so that leaving the block destroys it
        // while the answer, sent 200 ms past the wait, is still to come.
        Lyra::NamedPipeConnector connector(context_.get());
        int minor = 0;
        EXPECT_FALSE(connector.QueryMinorVersion(minor));
    }
    // The answer arrives after the connector and the waiting frame are gone.
    // The detached query reads it and leaves, before the test process ends,
    // which it must not outlive.
    ASSERT_TRUE(engine_.WaitForExchangesToEnd(kWaitMs));
    engine_.SetReply("GET_MINORVERSION", Reply::WithText("3"));
    std::shared_ptr<Lyra::IConnection> connection;
    ASSERT_TRUE(ConnectOnce(connection));
    EXPECT_TRUE(connection->Open());
}

// The session id is appended in decimal to the 34-character prefix, so session 2 gives a name of
// 35 characters ending in "1.1_2".
TEST(ConnectorPipe, NameIsThePrefixAndTheSessionId) {
    uint32_t session = 0;
    Lyra::Platform::SessionIdOfProcess(Lyra::Platform::CurrentProcessId(), &session);
    EXPECT_EQ(std::string(Lyra::LY_CONNECTOR_PIPE_PREFIX).size(), 34u);
    EXPECT_EQ(Lyra::ConnectorPipeName(),
              std::string("\\\\.\\pipe\\VARNO_Connector_Pipe_1.1_") + std::to_string(session));
}

// Three Windows error numbers have their own text: 2 (file not found), 231 (pipe busy) and 234
// (more data). Others, such as 109 (broken pipe), share the last one. The texts are compared
// exactly, spelling included.
TEST(ConnectorPipe, ErrorTexts) {
    EXPECT_STREQ(Lyra::ConnectorPipeErrorText(2), "Failed to call namped pipe - server pipe not found.");
    EXPECT_STREQ(Lyra::ConnectorPipeErrorText(231), "Failed to call namped pipe - pipe is busy.");
    EXPECT_STREQ(Lyra::ConnectorPipeErrorText(234), "Failed to call namped pipe - read buffer to small.");
    EXPECT_STREQ(Lyra::ConnectorPipeErrorText(109), "Failed to call namped pipe, unknown error.");
}

// Leading blanks and a sign are taken and reading stops at the first non-digit, so " 1x" gives 1
// but "x1" nothing. Where std::stoi would throw, for no digits or for 2147483648, one past the
// largest int, the result is empty.
TEST(ConnectorPipe, VersionTextIsReadLikeStoi) {
    // clang-format off
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 1},     {" 1x", 1},         {"+1", 1},           {"-1", -1},          {"abc", std::nullopt},
        {"", std::nullopt}, {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"x1", std::nullopt},
    };
    // clang-format on
    for (const auto& [text, expected] : cases) EXPECT_EQ(Lyra::ParseDecimalInt(text), expected) << '"' << text << '"';
}

TEST(ConnectorPipe, OnlyVersionOneIsSupported) {
    EXPECT_NO_THROW(Lyra::CheckServerVersion(1));
    // Only 0 counts as too low. A version of -1 is handled as unsigned, so it is printed as
    // 4294967295 and lands on the too-high side.
    const std::tuple<int, bool, const char*> cases[] = {
        {0, true, "0"}, {2, false, "2"}, {-1, false, "4294967295"}, {100, false, "100"}};
    for (const auto& [version, tooLow, printed] : cases) {
        // Caught by hand because the exception's flag and text are checked as well; ADD_FAILURE is
        // reached only when nothing was thrown.
        try {
            Lyra::CheckServerVersion(version);
            ADD_FAILURE() << version;
        } catch (const Lyra::capability::ServerIncompatibilityException& mismatch) {
            EXPECT_EQ(mismatch.serverVersionTooLow, tooLow) << version;
            EXPECT_EQ(std::string(mismatch.what()),
                      std::string("Server/client version mismatch. Actual server version: ") + printed);
        }
    }
}
