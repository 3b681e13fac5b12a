/*
 * Checks the two-call protocol by which variable-length results are handed to a caller. The size
 * argument works both ways: it brings in the capacity of the buffer and takes back the size
 * needed, and a null buffer with size 0 only asks. CopyStringToBuffer and CopyBytesToBuffer are
 * the answering side; FetchString is the calling side and drives a getter through both calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "api/common/size_protocol.h"

using namespace Lyra;

TEST(SizeProtocol, StringAskThenFetchThenTooSmall) {
    const std::string text = "Context_1";
    int32_t size = 0;
    EXPECT_EQ(CopyStringToBuffer(text, nullptr, &size), LY_RESULT_OK);
    // Nine characters plus the terminator.
    EXPECT_EQ(size, 10);

    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    size = 10;
    EXPECT_EQ(CopyStringToBuffer(text, buffer, &size), LY_RESULT_OK);
    EXPECT_STREQ(buffer, "Context_1");
    EXPECT_EQ(buffer[10], 'x') << "bytes after the terminator are untouched";

    // Room for the nine characters but not for the terminator.
    char small[9];
    std::memset(small, 'y', sizeof small);
    size = 9;
    EXPECT_EQ(CopyStringToBuffer(text, small, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(small[0], 'y') << "a small buffer is left untouched";
}

TEST(SizeProtocol, NullBufferWithNegativeSizeIsTooSmall) {
    // A null buffer counts as a question at size 0 but not at -1, yet the needed size is still
    // reported: three characters plus the terminator give 4.
    int32_t size = -1;
    EXPECT_EQ(CopyStringToBuffer("abc", nullptr, &size), LY_RESULT_BUFFERTOOSMALL);
    EXPECT_EQ(size, 4);
}

TEST(SizeProtocol, BytesCountWithoutTerminator) {
    const unsigned char data[] = {1, 2, 3};
    unsigned char out[3] = {};
    int32_t size = 0;
    EXPECT_EQ(CopyBytesToBuffer(data, 3, nullptr, &size), LY_RESULT_OK);
    EXPECT_EQ(size, 3);
    // The size still holds the 3 from the question above.
    EXPECT_EQ(CopyBytesToBuffer(data, 3, out, &size), LY_RESULT_OK);
    EXPECT_EQ(out[2], 3);
    size = 0;
    EXPECT_EQ(CopyBytesToBuffer(data, 0, out, &size), LY_RESULT_OK) << "empty blob into a zero-sized buffer";
}

TEST(SizeProtocol, FetchStringAsksThenReads) {
    int calls = 0;
    std::string out = "unchanged";
    auto getter = [&](char* buffer, int32_t* size) {
        ++calls;
        return CopyStringToBuffer("engine", buffer, size);
    };
    EXPECT_EQ(FetchString(out, getter), LY_RESULT_OK);
    EXPECT_EQ(out, "engine");
    EXPECT_EQ(calls, 2);
}

TEST(SizeProtocol, FetchStringPassesFailuresAndKeepsOutput) {
    std::string out = "unchanged";
    EXPECT_EQ(FetchString(out, [](char*, int32_t*) { return LY_RESULT_NOTFOUND; }), LY_RESULT_NOTFOUND);
    EXPECT_EQ(out, "unchanged");
}

TEST(SizeProtocol, FetchStringSurvivesNonConformingGetter) {
    std::string out = "x";
    // Claims success with size 0 on the first call: an empty result.
    EXPECT_EQ(FetchString(out,
                          [](char*, int32_t* size) {
                              *size = 0;
                              return LY_RESULT_OK;
                          }),
              LY_RESULT_OK);
    EXPECT_EQ(out, "");
    // Asks for room, then "succeeds" without writing a terminator.
    int calls = 0;
    EXPECT_EQ(FetchString(out,
                          [&](char* buffer, int32_t* size) {
                              if (calls++ == 0) {
                                  *size = 3;
                                  return LY_RESULT_OK;
                              }
                              std::memcpy(buffer, "abc", 3);
                              *size = 0;
                              return LY_RESULT_OK;
                          }),
              LY_RESULT_OK);
    // The length comes from the three bytes asked for in the first call; neither the missing
    // terminator nor the 0 reported by the second call may shorten the text or send the read past
    // the buffer.
    EXPECT_EQ(out, "abc");
}
