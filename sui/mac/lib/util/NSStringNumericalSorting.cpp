/*
 * Orders two UTF-16 texts for people: characters are compared one by one with only ASCII A to Z
 * folded to lower case, and digit runs are compared by value digit by digit, so a run of any
 * length never overflows an integer.
 */
#include "sui/mac/lib/util/NSStringNumericalSorting.h"

namespace {

bool NaturalIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t NaturalFold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

int SUICompareNatural(const std::u16string& left, const std::u16string& right) {
    size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (NaturalIsDigit(left[i]) && NaturalIsDigit(right[j])) {
            // Numbers of any length: leading zeros skipped, then the longer run is the larger.
            size_t a = i, b = j;
            while (a < left.size() && left[a] == u'0') ++a;
            while (b < right.size() && right[b] == u'0') ++b;
            size_t endA = a, endB = b;
            while (endA < left.size() && NaturalIsDigit(left[endA])) ++endA;
            while (endB < right.size() && NaturalIsDigit(right[endB])) ++endB;
            // With leading zeros gone, the longer run is larger: "a10" against "a9" returns 1 on
            // lengths alone, while "007" and "7" tie and the walk goes on.
            if (endA - a != endB - b) return endA - a < endB - b ? -1 : 1;
            for (; a < endA; ++a, ++b)
                if (left[a] != right[b]) return left[a] < right[b] ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        char16_t x = NaturalFold(left[i]), y = NaturalFold(right[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One text ran out first, so the longer sorts after: "ab" precedes "abc".
    if (i < left.size()) return 1;
    if (j < right.size()) return -1;
    return 0;
}
