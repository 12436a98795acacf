// Small text operations the viewer's readers share: trimming blanks, reading a leading
// decimal number, and reading a line of numbers each followed by a comma, as the result
// files write them. Every read is bounded by the text it is given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text without blanks (not tabs) at either end.
std::string TrimBlanks(std::string_view text);
// The leading decimal number of the text (after blanks), read in the C locale; 0 when the
// text does not begin with one or it is out of a float's range.
float LeadingDecimal(std::string_view text);
// The numbers of a line such as " 1 ,  4 ,  2 , ": each one plain decimal digits, trimmed,
// followed by a comma, with at most blanks after the last comma. False, with `numbers`
// unspecified, when the line is anything else or a number is outside 1 .. `largest`.
bool ReadNumberList(std::string_view line, int largest, std::vector<int>& numbers);
