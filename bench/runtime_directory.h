// A private runtime directory for the pipes of a benchmark and the engine
// simulator it starts: made at construction, set as XDG_RUNTIME_DIR (which
// the child process inherits) and removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace LyraBench {

class RuntimeDirectory {
public:
    RuntimeDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lyra-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
            ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        }
    }
    ~RuntimeDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    RuntimeDirectory(const RuntimeDirectory&) = delete;
    RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;

private:
    std::string path_;
};

}  // namespace LyraBench
