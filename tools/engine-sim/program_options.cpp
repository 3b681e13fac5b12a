/*
 * Turns the command line into the settings that the simulator and its protocol are given before
 * they start. One pass from left to right matches each option, hands its value to a strict helper
 * and skips the arguments it used. The helpers report bad text through their return value, and the
 * first failure ends the pass with an error line and no options at all. Replies, results and holds
 * contain just what the command line named, so the defaults for the rest stay with the code that
 * uses them. Repeating an option replaces its earlier value, except that holds, and results for
 * different types, add up.
 */
#include "tools/engine-sim/program_options.h"

#include <charconv>
#include <iostream>
#include <string_view>
#include <vector>

namespace LyraSim {
namespace {

// The number must fill the whole text: "12x" stops at the x and is refused, and so are an empty
// text, a leading blank or plus sign, and a value too large for an int. "-5" is accepted, so
// callers that need a count test the sign themselves.
std::optional<int> ParseNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Parsing goes through int, so the largest count is that of an int and the cast cannot change the
// value.
std::optional<uint32_t> ParseCount(std::string_view text) {
    const std::optional<int> value = ParseNumber(text);
    if (!value || *value < 0) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// "TYPE=CODE"
bool ParseResult(std::string_view text, std::map<int, int>& results) {
    // The split is at the first equals sign, so "3=5=1" leaves "5=1" as the code and is refused.
    // The map is touched only when both numbers are good, and a later entry for the same type
    // replaces the earlier one.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    const std::optional<int> type = ParseNumber(text.substr(0, equals));
    const std::optional<int> code = ParseNumber(text.substr(equals + 1));
    if (!type || !code) return false;
    results[*type] = *code;
    return true;
}

std::vector<std::string> SplitAtCommas(std::string_view text) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        // For the last part comma is npos, and the huge length that results makes substr run to
        // the end of the text. Empty parts are kept: "A,,B" gives three parts, and an empty text
        // gives one empty part, so the result is never empty.
        parts.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// "X,Y,WIDTH,HEIGHT"
bool ParseRectangle(std::string_view text, Rectangle& rectangle) {
    const std::vector<std::string> parts = SplitAtCommas(text);
    if (parts.size() != 4) return false;
    // The pointers follow the order of the numbers in the text. Each number is stored as it is
    // parsed, so a failure at the third leaves the first two changed; the caller then drops the
    // whole set of options.
    double* fields[] = {&rectangle.x, &rectangle.y, &rectangle.width, &rectangle.height};
    for (size_t i = 0; i < 4; ++i) {
        const char* begin = parts[i].data();
        const char* end = begin + parts[i].size();
        const auto [stop, error] = std::from_chars(begin, end, *fields[i]);
        if (parts[i].empty() || error != std::errc() || stop != end) return false;
    }
    return true;
}

}  // namespace

// The declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be private to this file. The defaults named in the text are set elsewhere,
// so changing one means changing it here as well.
const char* const kUsage = R"(Usage: lyra-engine-sim [OPTION...]
A stand-in for the gaze engine. It holds the engine's named mutex while it runs, serves the
connector pipe of this login session, answers every request on the message pipes, keeps the state
that clients write and read and announces a written state to the connections observing it, and
sends queries, events and notifications, until its standard input ends.

  --version TEXT          the GET_VERSION answer (default 1)
  --minor-version TEXT    the GET_MINORVERSION answer (default 3)
  --no-minor-version      leaves GET_MINORVERSION unanswered
  --refuse                closes every CONNECT unanswered
  --result TYPE=CODE      the "Result" of command TYPE's responses (default 2 for every type)
  --hold TYPE             answers command TYPE only after "answer TYPE" (default: every command is answered)
  --queries N             queries sent once a query handler registers (default 0)
  --events N              events sent then, to the newest committed snapshot's interactors (default 0)
  --notifications N       notifications sent then (default 0)
  --on-connect            sends those once a client connects instead
  --interval MS           pause between two of those messages (default 0: none)
  --exit-after MS         ends after that time (default: when the input ends)
  --query-bounds X,Y,W,H  the region every query asks about (default 0,0,1920,1080)
  --query-windows A,B     the windows every query names (default main-window)
  --quiet                 no line for each request (nor for a commit's snapshot)
  --help                  prints this and ends

Lines on the standard input:
  queries N | events N | notifications N   sends them to the newest connection
  stream N MICROSECONDS                    N events to it as a gaze stream, one a period (0: at once)
  result TYPE CODE                         as --result
  hold TYPE | answer TYPE                  as --hold, and its undoing, which answers the requests held so
                                           far behind what is queued for their connections
  drop                                     ends the newest connection once what is queued for it is sent
  registrations                            the query handlers registered now
  stats                                    the requests served and the last frame sizes
  quit                                     ends
)";

std::optional<ProgramOptions> ParseProgramOptions(int argc, char** argv) {
    ProgramOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        const bool hasValue = index + 1 < argc;
        // The view points into argv, which outlives the parsing. For the last argument it is
        // empty, and hasValue tells that case from an empty value that was really given.
        const std::string_view value = hasValue ? argv[index + 1] : "";
        bool valid = true;
        // An option is taken to use the next argument until the branch for plain switches says
        // otherwise. In "--events 3 --quiet" the first step uses "3" and moves past it, while
        // "--quiet" moves on by one.
        bool tookValue = hasValue;
        const auto count = [&](uint32_t& target) {
            const std::optional<uint32_t> parsed = ParseCount(value);
            if (parsed) target = *parsed;
            valid = hasValue && parsed.has_value();
        };
        // Without a value this test fails, and the option falls through to the last branch, where
        // it is refused like an unknown one. The text itself is taken as it stands.
        if (option == "--version" && hasValue) {
            options.replies["GET_VERSION"] = Reply::WithText(std::string(value));
        } else if (option == "--minor-version" && hasValue) {
            options.replies["GET_MINORVERSION"] = Reply::WithText(std::string(value));
        } else if (option == "--result") {
            valid = hasValue && ParseResult(value, options.results);
        } else if (option == "--hold") {
            const std::optional<int> type = ParseNumber(value);
            if (type) options.held.insert(*type);
            valid = hasValue && type.has_value();
        } else if (option == "--queries") {
            count(options.greeting.queries);
        } else if (option == "--events") {
            count(options.greeting.events);
        } else if (option == "--notifications") {
            count(options.greeting.notifications);
        } else if (option == "--interval") {
            count(options.intervalMs);
        } else if (option == "--query-bounds") {
            valid = hasValue && ParseRectangle(value, options.queryContent.bounds);
        } else if (option == "--query-windows") {
            options.queryContent.windowIds = SplitAtCommas(value);
            // An empty value would name one window with an empty id, so it is refused.
            valid = hasValue && !value.empty();
        } else if (option == "--exit-after") {
            // The count needs a plain number to write to, while the option has to tell "not given"
            // from 0. It is set even for a bad value, but then the options are thrown away below.
            uint32_t milliseconds = 0;
            count(milliseconds);
            options.exitAfterMs = milliseconds;
        } else {
            tookValue = false;
            if (option == "--no-minor-version") {
                // A held request leaves the client waiting on an open exchange, whereas the closed
                // reply for --refuse ends it at once. This is the same entry that --minor-version
                // sets, so the later of the two wins.
                options.replies["GET_MINORVERSION"] = Reply::Held();
            } else if (option == "--refuse") {
                options.replies["CONNECT"] = Reply::Closed();
            } else if (option == "--on-connect") {
                options.greeting.onRegistration = false;
            } else if (option == "--quiet") {
                options.quiet = true;
            } else if (option == "--help") {
                // Parsing goes on after this, so a bad option later in the line still ends in an
                // error and not in the usage text.
                options.help = true;
            } else {
                valid = false;
            }
        }
        if (!valid) {
            std::cerr << "unknown option or bad value: " << option << "\n";
            return std::nullopt;
        }
        if (tookValue) ++index;
    }
    return options;
}

}  // namespace LyraSim
