// Messages of every kind that crosses the pipes, with every kind of value,
// in the form the engine sends them (every name a string). The tests read
// them back; the fuzzer starts from them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lyra/client.hpp"
#include "objects/binary_stream.h"

namespace LyraTest {

struct SampleMessage {
    std::string name;
    Lyra::BinaryStream bytes;
};

std::vector<SampleMessage> SampleMessages(const std::shared_ptr<Lyra::IContext>& context);

}  // namespace LyraTest
