#pragma once
// Names of the cases of a parameterised test: readable, the same in every build and unique.
// GoogleTest takes letters, digits and '_' only; without a name it numbers the cases, and CTest
// would otherwise name them after the printed parameter (a raw byte dump for a plain struct).
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

// The text with every character other than a letter or digit as '_', at most `limit` long.
inline std::string CaseNamePart(std::string_view text, size_t limit = 40) {
    std::string name(text.substr(0, limit));
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// A case of a table by its position and a description: "12_true". The position keeps two cases
// whose descriptions read alike apart.
inline std::string TableCaseName(size_t index, std::string_view description) {
    return std::to_string(index) + "_" + CaseNamePart(description);
}

}  // namespace testsupport
