// The shared library exports exactly the operations, their hook setters and
// implementations, and the exported classes: nothing missing, nothing extra.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "lyra/client.hpp"
#include "objects/binary_stream.h"

namespace {

// Builds the list from the operation tables themselves, so a new operation is expected as soon as
// it is in its table. Each C entry expands to three names: GetBehaviorType would give
// lyGetBehaviorType, lySetGetBehaviorTypeHook and lyGetBehaviorType_impl. The C++ table does the
// same under the Ly namespace.
std::set<std::string> ExpectedExports() {
    std::set<std::string> names = {
#define LY_OPERATION(Name, Parameters) "ly" #Name, "lySet" #Name "Hook", "ly" #Name "_impl",
#include "lyra/operations.h"
#undef LY_OPERATION
#define LY_CPP_OPERATION(Name, Parameters) "Ly::" #Name, "Ly::Set" #Name "Hook", "Ly::" #Name "_impl",
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
    };
    // Members are listed without parameters, the form WithoutParameters gives the real exports.
    // Overloads, such as several constructors or the copy and move assignments, therefore share
    // one entry.
    for (const char* member : {"ILogger", "operator=", "LogDebug", "LogInfo", "LogWarning", "LogError"}) {
        names.insert(std::string("Lyra::ILogger::") + member);
    }
    for (const char* member : {"IContext", "operator="}) {
        names.insert(std::string("Lyra::IContext::") + member);
    }
    for (const char* layer : {"ITransportLayer", "IInteractionLayer"}) {
        for (const std::string member : {std::string(layer), std::string("~") + layer, std::string("operator=")}) {
            names.insert(std::string("Lyra::") + layer + "::" + member);
        }
    }
    for (const char* member : {"ITransportLayer", "~ITransportLayer", "operator="}) {
        names.insert(std::string("Lyra::ITransportLayer::") + member);
    }
    // The context's decorated entry points for C++ code in the same process.
    names.insert("CreateContext");
    names.insert("GetContext");
    // A class with virtual functions also exports these data symbols. The prefixes are spelled as
    // the demangler prints them, with the trailing space, and must match to the letter.
    for (const char* kind : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
        for (const char* exportedClass :
             {"Lyra::ILogger", "Lyra::IContext", "Lyra::ITransportLayer", "Lyra::IInteractionLayer"})
            names.insert(kind + std::string(exportedClass));
    }
    return names;
}

// Symbols the linker adds to every shared object.
bool IsLinkerSymbol(const std::string& name) {
    // Names are compared whole, so an export that merely begins with one of these still counts as
    // extra.
    static const std::set<std::string> linker = {"_init", "_fini", "__bss_start", "_edata", "_end"};
    return linker.count(name) > 0;
}

// Cuts a demangled name at its first parenthesis, so Lyra::f(int) becomes Lyra::f. C names have no
// parenthesis and come back unchanged. Vtable and typeinfo entries are returned early because they
// name a class and not a function.
std::string WithoutParameters(std::string name) {
    if (name.rfind("vtable for ", 0) == 0 || name.rfind("typeinfo", 0) == 0) return name;
    const auto open = name.find('(');
    return open == std::string::npos ? name : name.substr(0, open);
}

// ELF, nm -D -C: "<address> <kind> <name>".
std::string ElfExportName(const std::string& line) {
    // Only the first two fields are read as words. The rest of the line is taken whole because
    // demangled names contain spaces, as in "vtable for Lyra::ILogger". A line with fewer than
    // three fields gives an empty name, which the caller drops.
    std::istringstream fields(line);
    std::string address, kind, name;
    if (!(fields >> address >> kind)) return "";
    std::getline(fields >> std::ws, name);
    return name;
}

// PE, objdump -p demangled: "[<ordinal>] <name>".
std::string PeExportName(const std::string& line) {
    // The search includes the space after the bracket, hence the 2 that is added: "[ 3] lyFoo"
    // gives lyFoo. A line without the bracket gives an empty name.
    const auto close = line.find("] ");
    return close == std::string::npos ? "" : line.substr(close + 2);
}

// objdump's PE listing holds the exports as the table below this heading,
// up to an empty line; nm's listing is nothing but exports.
bool IsPeExportTableHeading(const std::string& line) {
    return line.find("[Ordinal/Name Pointer] Table") != std::string::npos;
}

// Reads the listing named by LYRA_EXPORTS_FILE into a set of plain names. If the file cannot be
// opened there are no lines, the ELF branch runs over nothing and the set is empty, which the test
// checks first.
std::set<std::string> ActualExports() {
    std::ifstream file(LYRA_EXPORTS_FILE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);

    std::set<std::string> names;
    // Both formats go through this one step, so parameters are cut before the linker symbols are
    // looked up and before duplicates fall together in the set.
    const auto add = [&names](const std::string& listed) {
        const std::string name = WithoutParameters(listed);
        if (!name.empty() && !IsLinkerSymbol(name)) names.insert(name);
    };
    // The listing tells its own format: without the PE heading it is read as nm output from the
    // first line.
    const auto peTable = std::find_if(lines.begin(), lines.end(), IsPeExportTableHeading);
    if (peTable == lines.end()) {
        for (const std::string& line : lines) add(ElfExportName(line));
    } else {
        // Starts behind the heading and stops at the first empty line, since other parts of
        // objdump's output must not be taken for exports.
        for (auto line = std::next(peTable); line != lines.end() && !line->empty(); ++line) add(PeExportName(*line));
    }
    return names;
}

}  // namespace

// Compares the two sets in both directions, so a failure prints the names concerned and says on
// which side they are. The assertion on an empty list comes first because otherwise an unreadable
// file would report every expected name as missing.
TEST(Exports, ExactlyTheOperationsAndClasses) {
    const auto actual = ActualExports();
    ASSERT_FALSE(actual.empty()) << "no export list at " << LYRA_EXPORTS_FILE;
    const auto expected = ExpectedExports();
    std::set<std::string> missing, extra;
    for (const auto& name : expected)
        if (!actual.count(name)) missing.insert(name);
    for (const auto& name : actual)
        if (!expected.count(name)) extra.insert(name);
    EXPECT_THAT(missing, ::testing::IsEmpty());
    EXPECT_THAT(extra, ::testing::IsEmpty());
}

namespace {

// Gives exactly the nine operations of the exported transport interface,
// and counts the calls that reach it through the interface.
class NineOperations final : public Lyra::ITransportLayer {
public:
    int RegisterConnectionStateChangedHandler(
        const std::shared_ptr<Lyra::CallbackHandler<void(LY_CONNECTIONSTATE)>>&) override {
        return ++calls;
    }
    // The increment happens inside the returned expression, so the call is counted and the result
    // is true.
    bool UnregisterConnectionStateChangedHandler(int) override { return ++calls > 0; }
    void SetConnector(const std::shared_ptr<Lyra::IConnector>&) override { ++calls; }
    void Start() override { ++calls; }
    void Shutdown() override { ++calls; }
    bool IsConnected() const override { return ++calls > 0; }
    LY_CONNECTIONSTATE GetConnectionState() const override {
        ++calls;
        return LY_CONNECTIONSTATE_DISCONNECTED;
    }
    void SetDataReceivedHandler(const std::function<void(const Lyra::BinaryStream&)>&) override { ++calls; }
    bool Send(const Lyra::BinaryStream&) override { return ++calls > 0; }

    // Mutable because the two const operations count their calls too.
    mutable int calls = 0;
};

// Another pure operation would leave the class abstract.
static_assert(!std::is_abstract_v<NineOperations>, "the transport interface has more than its nine operations");

}  // namespace

// Complements the compile-time checks: a removed or changed operation breaks an override, an added
// pure one breaks the static_assert, and this test shows that each call through the base reference
// reaches its override. The null arguments serve because the overrides ignore them.
TEST(ExportedClasses, TransportInterfaceHasExactlyItsNineOperations) {
    NineOperations implementation;
    Lyra::ITransportLayer& transport = implementation;
    transport.RegisterConnectionStateChangedHandler(nullptr);
    transport.UnregisterConnectionStateChangedHandler(1);
    transport.SetConnector(nullptr);
    transport.Start();
    transport.Shutdown();
    transport.IsConnected();
    transport.GetConnectionState();
    transport.SetDataReceivedHandler(nullptr);
    transport.Send(Lyra::BinaryStream(nullptr));
    EXPECT_EQ(implementation.calls, 9);
}
