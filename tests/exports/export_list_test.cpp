// The shared library exports exactly the operations, their hook setters and
// implementations, and the exported classes: nothing missing, nothing extra.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "lyra/client.h"

namespace {

std::set<std::string> ExpectedExports() {
    std::set<std::string> names = {
#define LY_OPERATION(Name, Parameters) "ly" #Name, "lySet" #Name "Hook", "ly" #Name "_impl",
#include "lyra/operations.h"
#undef LY_OPERATION
    };
    for (const char* member : {"ILogger", "operator=", "LogDebug", "LogInfo", "LogWarning", "LogError"}) {
        names.insert(std::string("Lyra::ILogger::") + member);
    }
    for (const char* kind : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
        names.insert(std::string(kind) + "Lyra::ILogger");
    }
    return names;
}

// Symbols the linker adds to every shared object.
bool IsLinkerSymbol(const std::string& name) {
    static const std::set<std::string> linker = {"_init", "_fini", "__bss_start", "_edata", "_end"};
    return linker.count(name) > 0;
}

std::string WithoutParameters(std::string name) {
    if (name.rfind("vtable for ", 0) == 0 || name.rfind("typeinfo", 0) == 0) return name;
    const auto open = name.find('(');
    return open == std::string::npos ? name : name.substr(0, open);
}

// nm -D -C lines: "<address> <kind> <name>".
std::set<std::string> ActualExports() {
    std::ifstream file(LYRA_EXPORTS_FILE);
    std::set<std::string> names;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string address, kind;
        if (!(fields >> address >> kind)) continue;
        std::string name;
        std::getline(fields >> std::ws, name);
        name = WithoutParameters(name);
        if (!name.empty() && !IsLinkerSymbol(name)) names.insert(name);
    }
    return names;
}

}  // namespace

TEST(Exports, ExactlyTheOperationsAndClasses) {
    const auto actual = ActualExports();
    ASSERT_FALSE(actual.empty()) << "no export list at " << LYRA_EXPORTS_FILE;
    const auto expected = ExpectedExports();
    std::set<std::string> missing, extra;
    for (const auto& name : expected) if (!actual.count(name)) missing.insert(name);
    for (const auto& name : actual) if (!expected.count(name)) extra.insert(name);
    EXPECT_THAT(missing, ::testing::IsEmpty());
    EXPECT_THAT(extra, ::testing::IsEmpty());
}
