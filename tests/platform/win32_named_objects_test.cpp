// Win32 backend: the installation key is looked for in the 32-bit view of
// the registry only.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/named_objects.h"

namespace {

using Lyra::Platform::MachineKeyExistsIn32BitView;

// A key of this test process's own under HKEY_LOCAL_MACHINE\SOFTWARE in one
// view, deleted again at the end.
class ScopedMachineKey {
public:
    ScopedMachineKey(const std::string& path, REGSAM view) : path_(path), view_(view) {
        HKEY key = nullptr;
        created_ = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &key,
                                     nullptr) == ERROR_SUCCESS;
        if (created_) ::RegCloseKey(key);
    }
    ~ScopedMachineKey() {
        if (created_) ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), view_, 0);
    }
    ScopedMachineKey(const ScopedMachineKey&) = delete;
    ScopedMachineKey& operator=(const ScopedMachineKey&) = delete;

    bool Created() const { return created_; }

private:
    std::string path_;
    REGSAM view_;
    bool created_ = false;
};

TEST(Win32NamedObjects, KeyCountsInThe32BitViewOnly) {
    const std::string path = "SOFTWARE\\lyra-test-" + std::to_string(::GetCurrentProcessId());
    EXPECT_FALSE(MachineKeyExistsIn32BitView(path.c_str()));
    {
        const ScopedMachineKey key(path, KEY_WOW64_64KEY);
        ASSERT_TRUE(key.Created());
        EXPECT_FALSE(MachineKeyExistsIn32BitView(path.c_str()));
    }
    {
        const ScopedMachineKey key(path, KEY_WOW64_32KEY);
        ASSERT_TRUE(key.Created());
        EXPECT_TRUE(MachineKeyExistsIn32BitView(path.c_str()));
    }
    EXPECT_FALSE(MachineKeyExistsIn32BitView(path.c_str()));
}

}  // namespace
