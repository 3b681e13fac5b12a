/*
 * Wraps the handle and buffer conventions of the client API so that tests work with plain strings,
 * integers and maps. The readers turn a failed call into an empty optional or a missing map entry.
 * Completions::Callback uses them to copy what a completion holds into a value that stays valid
 * after the callback. The two senders build a command or a snapshot, start it and return a result
 * code, while the outcome arrives later through the caller's callback.
 */
#include "tests/e2e/api_calls.h"

#include <vector>

namespace LyraTest {
namespace {

// The first call passes no buffer and only learns the size; the second fills a buffer of that
// size. The returned string ends at the first null character.
std::optional<std::string> StringValueOf(const lyProperty* property) {
    int size = 0;
    if (lyGetPropertyValueAsString(property, nullptr, &size) != LY_RESULT_OK) return std::nullopt;
    std::vector<char> text(static_cast<size_t>(size));
    if (lyGetPropertyValueAsString(property, text.data(), &size) != LY_RESULT_OK) return std::nullopt;
    return std::string(text.data());
}

std::map<std::string, std::string> StringPropertiesOf(LY_CONSTHANDLE object) {
    std::map<std::string, std::string> strings;
    int count = 0;
    // The result is not checked here: count starts at 0, and a count of 0 gives an empty map.
    lyGetProperties(object, nullptr, &count);
    std::vector<lyProperty*> properties(static_cast<size_t>(count));
    if (count == 0 || lyGetProperties(object, properties.data(), &count) != LY_RESULT_OK) return strings;
    for (lyProperty* property : properties) {
        char name[256];
        // Set anew for each property, because the call takes the size by pointer and may change
        // it.
        int nameSize = sizeof name;
        const std::optional<std::string> value = StringValueOf(property);
        if (value && lyGetPropertyName(property, name, &nameSize) == LY_RESULT_OK) strings[name] = *value;
    }
    return strings;
}

}  // namespace

// An empty result means that either the lookup or the integer read failed; the caller cannot tell
// which.
std::optional<int> IntegerOf(LY_CONSTHANDLE object, const char* name) {
    lyProperty* property = nullptr;
    int value = 0;
    if (lyGetProperty(object, &property, name) != LY_RESULT_OK) return std::nullopt;
    if (lyGetPropertyValueAsInteger(property, &value) != LY_RESULT_OK) return std::nullopt;
    return value;
}

std::optional<std::string> StringOf(LY_CONSTHANDLE object, const char* name) {
    lyProperty* property = nullptr;
    if (lyGetProperty(object, &property, name) != LY_RESULT_OK) return std::nullopt;
    return StringValueOf(property);
}

void Completions::Callback(LY_CONSTHANDLE asyncData, void* self) {
    auto* completions = static_cast<Completions*>(self);
    Completion completion;
    lyGetAsyncDataResultCode(asyncData, &completion.result);
    LY_HANDLE content = LY_EMPTY_HANDLE;
    completion.contentResult = lyGetAsyncDataContent(asyncData, &content);
    // A completion without content leaves the map empty, and contentResult still records what the
    // call answered.
    if (content != LY_EMPTY_HANDLE) {
        completion.content = StringPropertiesOf(content);
        lyReleaseObject(&content);
    }
    // Added last, so a waiting test never sees a half-filled completion.
    completions->seen.Add(completion);
}

LY_RESULT ExecuteCommand(lyContext* context, LY_COMMANDTYPE type, const std::map<std::string, std::string>& data,
                         LY_ASYNCDATACALLBACK callback, void* userParam) {
    LY_HANDLE command = LY_EMPTY_HANDLE;
    LY_RESULT result = lyCreateCommand(context, &command, type);
    if (result != LY_RESULT_OK) return result;
    // An empty map leaves the command without any data, which is not the same as an empty bag.
    if (!data.empty()) {
        LY_HANDLE bag = LY_EMPTY_HANDLE;
        lyCreatePropertyBag(context, &bag, LY_PROPERTYBAGTYPE_OBJECT);
        for (const auto& [name, value] : data) {
            lyProperty* property = nullptr;
            lyCreateProperty(bag, &property, name.c_str());
            lySetPropertyValueAsString(property, value.c_str());
        }
        lySetCommandData(command, bag);
        lyReleaseObject(&bag);
    }
    result = lyExecuteCommandAsync(command, callback, userParam);
    lyReleaseObject(&command);
    return result;
}

LY_RESULT AnswerQuery(LY_CONSTHANDLE asyncData, const std::string& interactorId, LY_ASYNCDATACALLBACK callback,
                      void* userParam) {
    LY_HANDLE query = LY_EMPTY_HANDLE;
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    LY_HANDLE bounds = LY_EMPTY_HANDLE;
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    LY_RECT region{};
    char windowId[256];
    int size = sizeof windowId;
    LY_RESULT result = lyGetAsyncDataContent(asyncData, &query);
    // Each step runs only while the result is still OK, so the first failure skips the rest and
    // reaches the cleanup with the later handles still empty.
    if (result == LY_RESULT_OK) result = lyCreateSnapshotForQuery(query, &snapshot);
    if (result == LY_RESULT_OK) result = lyGetQueryBounds(query, &bounds);
    if (result == LY_RESULT_OK) result = lyGetRectangularBoundsDataRect(bounds, &region);
    if (result == LY_RESULT_OK) result = lyGetSnapshotWindowId(snapshot, 0, windowId, &size);
    // Keeps the corner and halves both sides: a region at 100, 50 of 800 by 600 gives 400 by 300
    // at the same corner.
    LY_RECT quarter{region.X, region.Y, region.Width / 2, region.Height / 2};
    if (result == LY_RESULT_OK) {
        result =
            lyCreateRectangularInteractor(snapshot, &interactor, interactorId.c_str(), &quarter, "_RootId", windowId);
    }
    if (result == LY_RESULT_OK) result = lyCommitSnapshotAsync(snapshot, callback, userParam);
    for (LY_HANDLE* handle : {&interactor, &bounds, &snapshot, &query}) {
        if (*handle != LY_EMPTY_HANDLE) lyReleaseObject(handle);
    }
    return result;
}

}  // namespace LyraTest
