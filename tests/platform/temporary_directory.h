// POSIX test helpers: a private directory that disappears with the test,
// and XDG_RUNTIME_DIR pointed somewhere for the length of a test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace LyraTest {

// Both classes tie outside state to a scope: the constructor makes the change and the destructor
// undoes it, so copying is deleted to keep the undoing from running twice. The environment
// variable belongs to the whole process, so nested ScopedRuntimeDirectory objects must end in
// reverse order of creation.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lyra-test-XXXXXX").string();
        // mkdtemp replaces the X's in this string's own buffer, so pattern names the real
        // directory only after the call.
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class ScopedRuntimeDirectory {
public:
    explicit ScopedRuntimeDirectory(const char* value) {
        // Copied at once, since setenv or unsetenv below may invalidate getenv's pointer. An unset
        // variable leaves previous_ empty, unlike one set to "".
        if (const char* old = ::getenv("XDG_RUNTIME_DIR")) previous_ = old;
        if (value != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", value, 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~ScopedRuntimeDirectory() {
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ScopedRuntimeDirectory(const ScopedRuntimeDirectory&) = delete;
    ScopedRuntimeDirectory& operator=(const ScopedRuntimeDirectory&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace LyraTest
