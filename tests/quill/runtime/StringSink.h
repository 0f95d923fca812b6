#pragma once
// A QUILL_Sink that appends what the runtime writes to the std::string passed as its context.
#include <cstddef>
#include <string>

namespace quilltest {

inline int AppendToString(size_t* written, void* context, const char* bytes, size_t count) {
    static_cast<std::string*>(context)->append(bytes, count);
    if (written) *written = count;
    return 1;
}

}  // namespace quilltest
