// The rows of the table of figures: each benchmark prints, after its own
// output, one row per figure that has a goal (and per figure reported
// without one), in a form that scripts/bench gathers into one table.
// A row starts with "| " and nothing else a benchmark prints does.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace LyraBench {

// A bound that a figure must stay within, as the table writes it.
struct Goal {
    const char* words;
    double limit;
    const char* unit;
    bool (*holds)(double figure, double limit);

    bool MetBy(double figure) const { return holds(figure, limit); }
};

inline Goal AtMost(double limit, const char* unit) {
    return {"at most", limit, unit, [](double figure, double bound) { return figure <= bound; }};
}
inline Goal AtLeast(double limit, const char* unit) {
    return {"at least", limit, unit, [](double figure, double bound) { return figure >= bound; }};
}
inline Goal Under(double limit, const char* unit) {
    return {"under", limit, unit, [](double figure, double bound) { return figure < bound; }};
}

// A figure measured in turns: their median. Sorts its argument.
inline double Median(std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// printf into a string, for the measured column.
inline std::string Text(const char* format, ...) {
    char line[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    return line;
}

inline void PrintCells(const std::string& figure, const std::string& measured, const std::string& goal,
                       const char* met) {
    std::printf("| %-56s | %-34s | %-16s | %-7s |\n", figure.c_str(), measured.c_str(), goal.c_str(), met);
}

// value is the number the goal is held against; measured shows it with
// whatever it was measured from.
inline void PrintRow(const std::string& figure, const std::string& measured, double value, const Goal& goal) {
    PrintCells(figure, measured, Text("%s %g%s", goal.words, goal.limit, goal.unit),
               goal.MetBy(value) ? "met" : "NOT MET");
}

// A figure the table reports without a goal.
inline void PrintRow(const std::string& figure, const std::string& measured) {
    PrintCells(figure, measured, "(reported)", "-");
}

}  // namespace LyraBench
