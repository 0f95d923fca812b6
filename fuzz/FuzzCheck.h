#pragma once
// The fuzz targets' assertion: a property that does not hold ends the run with a crash, which
// libFuzzer reports and keeps the input of.
#include <cstdlib>

namespace fuzzsupport {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace fuzzsupport
