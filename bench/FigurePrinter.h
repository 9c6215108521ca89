#pragma once
// How every bench prints a figure it sampled (once a frame, once a run): the samples'
// spread, printed as one line
//
//     <label> <unit>: mean <m>, p95 <p>[, median <d>][, max <x>]<tail>
//
// with the label padded to the style's width and each value in the style's width and
// decimals; "<label>: none" when there are no samples. The 95th percentile is the sample
// at 95 % of the sorted run (the last one for a short run); the mean is summed in sorted
// order, so the same samples always print the same line.
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// A label or a line's tail, formatted as printf does.
inline std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

struct Spread {
    size_t count = 0;
    double mean = 0.0, p95 = 0.0, median = 0.0, max = 0.0;
};

inline Spread SpreadOf(std::vector<double> samples) {
    Spread spread;
    spread.count = samples.size();
    if (samples.empty())
        return spread;
    std::sort(samples.begin(), samples.end());
    double sum = 0.0;
    for (double sample : samples)
        sum += sample;
    spread.mean = sum / double(samples.size());
    spread.p95 = samples[std::min(samples.size() - 1, size_t(double(samples.size()) * 0.95))];
    spread.median = samples[samples.size() / 2];
    spread.max = samples.back();
    return spread;
}

// Which figures a line shows besides the mean and the 95th percentile, and how wide.
struct FigureStyle {
    int labelWidth = 0; // the label left-aligned in at least this many characters
    int valueWidth = 0; // each value right-aligned in at least this many characters
    int decimals = 1;
    bool median = false;
    bool max = false;
};

inline void PrintSpread(const std::string& label, const std::string& unit, const Spread& spread,
                        const FigureStyle& style = {}, const std::string& tail = {}) {
    if (spread.count == 0) {
        std::printf("%s: none\n", label.c_str());
        return;
    }
    std::string line = label;
    if (int(line.size()) < style.labelWidth)
        line.append(size_t(style.labelWidth) - line.size(), ' ');
    line += " " + unit + ":";
    auto figure = [&](const char* name, double value, bool first) {
        char text[512];
        std::snprintf(text, sizeof text, "%s %s %*.*f", first ? "" : ",", name, style.valueWidth,
                      style.decimals, value);
        line += text;
    };
    figure("mean", spread.mean, true);
    figure("p95", spread.p95, false);
    if (style.median)
        figure("median", spread.median, false);
    if (style.max)
        figure("max", spread.max, false);
    std::printf("%s%s\n", line.c_str(), tail.c_str());
}

inline void PrintFigures(const std::string& label, const std::string& unit,
                         const std::vector<double>& samples, const FigureStyle& style = {},
                         const std::string& tail = {}) {
    PrintSpread(label, unit, SpreadOf(samples), style, tail);
}

} // namespace bench
