/*
 * Fills printf-style texts with typed arguments after checking that the two fit. A text is parsed
 * into its conversions, whose number and kinds are compared with the arguments; on a full match
 * they are printed one by one, with the literal stretches copied between them. On a mismatch the
 * text comes back unchanged and is logged once. The check matters because pieces of the text
 * become snprintf formats, where a wrong kind would be undefined behaviour.
 */
#include "core/TextFormat.h"

#include "core/Debug.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace {

// One conversion of a text: where it stands, its printf form and the kind it takes.
struct Conversion {
    // A half-open range of byte offsets: from the percent sign to just past the letter.
    size_t begin = 0, end = 0;
    std::string spec; // "%-5.2" and the conversion letter
    TextArgument::Kind kind = TextArgument::kString;
};

// The letter is tested for zero first because strchr also finds the terminator of its string, so a
// zero byte would otherwise pass as an int.
bool KindOf(char letter, TextArgument::Kind& kind) {
    if (letter == 's') {
        kind = TextArgument::kString;
    } else if (letter && std::strchr("diuoxXc", letter)) {
        kind = TextArgument::kInt;
    } else if (letter && std::strchr("fFeEgGaA", letter)) {
        kind = TextArgument::kReal;
    } else {
        return false;
    }
    return true;
}

// Widths and precisions above this are not taken (a text cannot ask for megabytes).
constexpr size_t kMaxFieldDigits = 3;

// Three digits pass, four set tooLong. The flag is never cleared here, so the width and the
// precision can share it.
size_t SkipDigits(const std::string& text, size_t at, bool& tooLong) {
    const size_t first = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        ++at;
    tooLong = tooLong || at - first > kMaxFieldDigits;
    return at;
}

// The text's conversions; false when one of them is not of the accepted forms.
bool Parse(const std::string& text, std::vector<Conversion>& conversions) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        Conversion conversion;
        conversion.begin = i;
        size_t at = i + 1;
        while (at < text.size() && text[at] && std::strchr("-+ #0", text[at]))
            ++at;
        bool tooLong = false;
        at = SkipDigits(text, at, tooLong);
        if (at < text.size() && text[at] == '.')
            at = SkipDigits(text, at + 1, tooLong);
        if (tooLong || at >= text.size() || !KindOf(text[at], conversion.kind))
            return false; // "*", "$", "n", length modifiers, a cut "%"
        // In "a%-5.2fb" begin is 1, end is 7 and spec is "%-5.2f".
        conversion.end = at + 1;
        conversion.spec = text.substr(i, conversion.end - i);
        conversions.push_back(conversion);
        i = at;
    }
    return true;
}

template <typename T> std::string Printed(const std::string& spec, T value) {
    const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (size <= 0)
        return std::string();
    std::vector<char> buffer(size_t(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
    return std::string(buffer.data(), size_t(size));
}

std::string Printed(const Conversion& conversion, const TextArgument& argument) {
    switch (argument.kind) {
    case TextArgument::kString:
        return Printed(conversion.spec, argument.text.c_str());
    case TextArgument::kInt: {
        // The c conversion takes a plain int, so it must not get the "ll" added below.
        if (conversion.spec.back() == 'c')
            return Printed(conversion.spec, int(static_cast<unsigned char>(argument.integer)));
        std::string spec = conversion.spec;
        // Goes in before the letter: "%5d" becomes "%5lld". Parse refuses length modifiers, so
        // there is never one here already.
        spec.insert(spec.size() - 1, "ll");
        return Printed(spec, argument.integer);
    }
    case TextArgument::kReal:
        return Printed(conversion.spec, argument.real);
    }
    return std::string();
}

// The set lives as long as the program, so a text formatted every frame is logged once; the lock
// guards it between threads.
void WarnOnce(const char* text) {
    static std::mutex mutex;
    static std::set<std::string> warned;
    std::lock_guard<std::mutex> lock(mutex);
    if (warned.insert(text).second)
        DebugWarning("Text format does not match its values, shown as it stands: <%s>\n", text);
}

} // namespace

bool FormatMatches(const char* text, std::initializer_list<TextArgument::Kind> kinds) {
    std::vector<Conversion> conversions;
    if (!text || !Parse(text, conversions) || conversions.size() != kinds.size())
        return false;
    size_t k = 0;
    for (TextArgument::Kind kind : kinds) {
        if (conversions[k++].kind != kind)
            return false;
    }
    return true;
}

std::string FormatText(const char* text, std::initializer_list<TextArgument> arguments) {
    if (!text)
        return std::string();
    const std::string source = text;
    std::vector<Conversion> conversions;
    // The counts are compared before the loop below, which would otherwise index past the
    // arguments.
    bool matches = Parse(source, conversions) && conversions.size() == arguments.size();
    for (size_t k = 0; matches && k < conversions.size(); ++k)
        matches = conversions[k].kind == arguments.begin()[k].kind;
    if (!matches) {
        WarnOnce(text);
        return source;
    }
    std::string result;
    size_t at = 0, k = 0;
    // Copies the source from at up to end and leaves at there. Parse skips doubled percents, so
    // they are reduced here: "100%% of %d" with 5 gives "100% of 5".
    auto literal = [&](size_t end) {
        for (; at < end; ++at) {
            result += source[at];
            if (source[at] == '%' && at + 1 < end && source[at + 1] == '%')
                ++at; // "%%" is one percent
        }
    };
    for (const Conversion& conversion : conversions) {
        literal(conversion.begin);
        result += Printed(conversion, arguments.begin()[k++]);
        at = conversion.end;
    }
    // Copies what follows the last conversion, or the whole text when it has none.
    literal(source.size());
    return result;
}
