#pragma once
// A stable text transcript of the JSON reader's events over an input fed in chunks of a given size:
// one line per handler call and a closing result line. quill-json-check --events prints it, and the
// reader's tests and fuzz target compare it across chunkings, so all of them share this one recorder.
#include <cstddef>
#include <string>

namespace quilljson {

struct Transcript {
    // The event lines (when asked for) and the result line, "accepted" or "rejected error=E
    // offset=O", without a final newline; "no parser" when the reader could not be created.
    std::string text;
    bool created = false;  // the reader could be created
    bool accepted = false;
    int error = 0;
    size_t errorOffset = 0;
};

// chunk 0 feeds the whole input in one call. Without `events` only the result line is recorded.
Transcript Transcribe(const char* data, size_t size, size_t chunk = 0, bool events = true);

// The transcript's text.
inline std::string JsonTranscript(const std::string& input, size_t chunk = 0) {
    return Transcribe(input.data(), input.size(), chunk).text;
}

}  // namespace quilljson
