// quill-json-check [--chunk N] [--events] FILE
//
// Feeds FILE to the runtime's streaming JSON reader and exits 0 when the document is accepted and 1
// when it is rejected (2 for a usage or file error), printing "accepted" or "rejected: MESSAGE at
// offset N". --chunk N feeds N bytes per call (default: the whole file in one call); --events prints
// instead one line per handler event and a closing result line, a transcript that does not depend
// on how the input was split.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "quill/runtime/JsonReader.h"
#include "tools/quill-json-check/JsonTranscript.h"

namespace {

int Usage() {
    fputs("usage: quill-json-check [--chunk N] [--events] FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    size_t chunk = 0;
    bool events = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--events") == 0) {
            events = true;
        } else if (strcmp(argv[i], "--chunk") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long long n = strtoll(argv[++i], &end, 10);
            if (!end || *end != '\0' || n <= 0) return Usage();
            chunk = static_cast<size_t>(n);
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path) return Usage();
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "quill-json-check: cannot open %s\n", path);
        return 2;
    }
    std::vector<char> data;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    fclose(file);

    quilljson::Transcript transcript = quilljson::Transcribe(data.data(), data.size(), chunk, events);
    if (!transcript.created) {
        fputs("quill-json-check: out of memory\n", stderr);
        return 2;
    }
    if (events) {
        fputs(transcript.text.c_str(), stdout);
        // The error's name follows the result line, for people reading the output.
        if (!transcript.accepted) printf(" (%s)", JsonReader_ErrorString(transcript.error));
        putchar('\n');
    } else if (transcript.accepted) {
        puts("accepted");
    } else {
        printf("rejected: %s at offset %zu\n", JsonReader_ErrorString(transcript.error), transcript.errorOffset);
    }
    fflush(stdout);
    return transcript.accepted ? 0 : 1;
}
