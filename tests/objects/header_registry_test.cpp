// The table of live headers: known from construction to destruction, and
// consistent for readers while other threads add, remove and regrow it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "lyra/client.h"
#include "objects/header_registry.h"
#include "objects/object_header.h"

namespace {

using Lyra::IsRegisteredHeader;

TEST(HeaderRegistry, AHeaderIsKnownExactlyWhileItLives) {
    const void* address = nullptr;
    {
        ListedHeader header(LY_PROPERTY_TAG);
        address = &header;
        EXPECT_TRUE(IsRegisteredHeader(address));
    }
    EXPECT_FALSE(IsRegisteredHeader(address));
    for (const std::uintptr_t value : {std::uintptr_t{0}, std::uintptr_t{1}, std::uintptr_t{0x10}}) {
        EXPECT_FALSE(IsRegisteredHeader(reinterpret_cast<const void*>(value))) << value;
    }
}

// Thousands of headers made and destroyed in waves, which grows every shard
// and tidies it in place many times, while readers watch headers that stay.
TEST(HeaderRegistry, ReadersSeeTheHeadersThatStayWhileOthersComeAndGo) {
    std::vector<std::unique_ptr<ListedHeader>> staying;
    for (int i = 0; i < 256; ++i) staying.push_back(std::make_unique<ListedHeader>(LY_PROPERTY_TAG));
    std::atomic<bool> done{false};
    std::atomic<int> missed{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                for (const auto& header : staying) {
                    if (!IsRegisteredHeader(header.get())) missed.fetch_add(1);
                }
            }
        });
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([] {
            for (int wave = 0; wave < 20; ++wave) {
                std::vector<std::unique_ptr<ListedHeader>> passing;
                for (int i = 0; i < 2000; ++i) passing.push_back(std::make_unique<ListedHeader>(LY_PROPERTY_TAG));
            }
        });
    }
    for (auto& writer : writers) writer.join();
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(missed.load(), 0);
    for (const auto& header : staying) EXPECT_TRUE(IsRegisteredHeader(header.get()));
}

}  // namespace
