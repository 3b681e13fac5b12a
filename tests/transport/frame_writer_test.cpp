// Frames for sending: the little-endian length, then the payload, in one buffer.
#include <gtest/gtest.h>

#include <vector>

#include "transport/frame_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FrameWriter, LengthLittleEndianThenPayload) {
    EXPECT_EQ(Lyra::BuildFrame({}), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Lyra::BuildFrame(Bytes{'a', 'b', 'c'}), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));

    const Bytes large(0x01'02'03, 0x5A);
    const Bytes frame = Lyra::BuildFrame(large);
    ASSERT_EQ(frame.size(), 4 + large.size());
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x03, 0x02, 0x01, 0x00}));
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.end()), large);
}

}  // namespace
