/*
 * Parses short pieces of text without reading past the view it is given. LeadingDecimal trims,
 * measures the numeric prefix and converts just that prefix, so trailing text is ignored.
 * ReadNumberList is strict instead and refuses the whole line at the first piece that does not
 * fit.
 */
#include "viewer/model/ViewerText.h"

#include <cctype>
#include <charconv>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the decimal number at the start of `text`: sign, digits, a point and digits,
// an exponent; 0 when there is no digit before the exponent.
std::size_t DecimalLength(std::string_view text) {
    std::size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    // Digits on either side of the point suffice: "12." measures 3 and ".5" measures 2.
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent counts only if it has a digit: "2e5" measures 3, but "2e+" measures 1 and
        // reads as 2.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

float LeadingDecimal(std::string_view text) {
    std::string trimmed = TrimBlanks(text);
    std::string_view number(trimmed);
    std::size_t length = DecimalLength(number);
    if (length == 0) return 0;
    // from_chars takes no leading '+'.
    std::size_t start = number[0] == '+' ? 1 : 0;
    float value = 0;
    auto [end, error] = std::from_chars(number.data() + start, number.data() + length, value,
                                        std::chars_format::general);
    if (error != std::errc() || end != number.data() + length) return 0;
    return value;
}

bool ReadNumberList(std::string_view line, int largest, std::vector<int>& numbers) {
    numbers.clear();
    std::size_t comma;
    while ((comma = line.find(',')) != std::string_view::npos) {
        std::string piece = TrimBlanks(line.substr(0, comma));
        // Three digits at most keep value within 999, so the sum below cannot overflow. Leading
        // zeros count towards the three.
        if (piece.empty() || piece.size() > 3) return false;
        int value = 0;
        for (char c : piece) {
            if (!IsDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > largest) return false;
        numbers.push_back(value);
        line.remove_prefix(comma + 1);
    }
    // What follows the last comma must be blank: "1, 2," gives 1 and 2, while "1, 2" is refused.
    // An empty line is refused too, as it yields no number.
    return !numbers.empty() && TrimBlanks(line).empty();
}
