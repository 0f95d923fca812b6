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
#include <string>
#include <vector>

#include "host/input/InputFile.h"
#include "quill/runtime/JsonReader.h"
#include "tools/quill-json-check/JsonTranscript.h"
#include "tools/support/CommandLine.h"

namespace {

const char kJsonCheckUsage[] = "usage: quill-json-check [--chunk N] [--events] FILE\n";

int JsonCheckMistake(const std::string& what) { return toolsupport::UsageMistake("quill-json-check", what); }

}  // namespace

int main(int argc, char** argv) {
    size_t chunk = 0;
    bool events = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (toolsupport::IsHelpOption(argv[i])) {
            return toolsupport::PrintUsage(kJsonCheckUsage);
        } else if (strcmp(argv[i], "--events") == 0) {
            events = true;
        } else if (strcmp(argv[i], "--chunk") == 0) {
            if (i + 1 >= argc) return JsonCheckMistake("--chunk needs a value");
            char* end = nullptr;
            const char* text = argv[++i];
            long long n = strtoll(text, &end, 10);
            if (!end || *end != '\0' || n <= 0)
                return JsonCheckMistake(std::string("--chunk takes a number of bytes above 0, not '") + text + "'");
            chunk = static_cast<size_t>(n);
        } else if (argv[i][0] == '-') {
            return JsonCheckMistake(std::string("unknown option '") + argv[i] + "'");
        } else if (!path) {
            path = argv[i];
        } else {
            return JsonCheckMistake(std::string("unexpected argument '") + argv[i] + "'");
        }
    }
    if (!path) return JsonCheckMistake("no FILE given");
    std::string data, why;
    // An empty file is a document as any other here (the reader rejects it as incomplete), as the
    // public test suites hold one.
    if (!hostinput::ReadInputFile(path, data, why, hostinput::EmptyFile::kAllowed)) {
        fprintf(stderr, "quill-json-check: %s\n", hostinput::CannotRead(path, why).c_str());
        return 2;
    }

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
