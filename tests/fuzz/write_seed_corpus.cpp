// Writes the fuzzer's seed corpus: every sample message as a bare payload,
// and framed, behind the split byte that the fuzzer reads first.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/wire/sample_messages.h"
#include "tests/wire/wire_context.h"
#include "transport/frame_writer.h"

namespace {

// Replaces an existing file. Binary mode keeps bytes that look like line ends from being
// translated on Windows. A file that could not be opened gives false, and the directory is not
// created here.
bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    const auto context = LyraTest::MakeWireContext();
    for (const LyraTest::SampleMessage& sample : LyraTest::SampleMessages(context)) {
        const std::vector<unsigned char>& payload = *sample.bytes.buffer;
        // Asks the fuzzer to split near the middle of the payload. Only the low eight bits are
        // kept: 100 bytes give 50, while 600 give 300 and so 44. The fuzzer reduces the value
        // modulo the frame's size plus one, so it stays in range.
        std::vector<unsigned char> framed = {static_cast<unsigned char>(payload.size() / 2)};
        const std::vector<uint8_t> frame = Lyra::BuildFrame(payload);
        framed.insert(framed.end(), frame.begin(), frame.end());
        // The first failed write ends the run with 1, leaving the files written so far. Wrong
        // usage gives 2.
        if (!WriteFile(directory + "/" + sample.name, payload) ||
            !WriteFile(directory + "/" + sample.name + ".framed", framed)) {
            std::fprintf(stderr, "cannot write the corpus into %s\n", directory.c_str());
            return 1;
        }
    }
    return 0;
}
