// Small text helpers: replace, split at delimiters, read numbers separated by blanks.
#pragma once

#include <string>
#include <vector>

// A copy of `text` with every occurrence of `pattern` replaced; the search goes on after each
// inserted replacement, so a replacement that contains the pattern is not replaced again.
// An empty pattern gives the text unchanged.
std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);

// The maximal runs of characters not in `delimiters`, in order; no empty tokens. A null or empty
// delimiter set gives the whole text as one token (none for an empty text).
std::vector<std::string> SplitText(const std::string& text, const char* delimiters);

// Reads the blank-separated numbers of `text` into `out`, at most `capacity` of them; a token
// that is not a number reads as 0.0. Returns the count stored, or -1 for a null text, -2 for a
// null output, -3 for a capacity below 1.
int ParseDoubles(const char* text, double* out, int capacity);
int ParseDoubles(const std::string& text, double* out, int capacity);

// A copy of `text` with every control character, line breaks and tabs included, written as \xHH
// (lower-case hex), so that outside text named inside one line of ours stays on that line.
std::string VisibleText(const std::string& text);
