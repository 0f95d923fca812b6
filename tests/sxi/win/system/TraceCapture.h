#pragma once
// Collects the library's free trace lines ("<level> <message>") for as long as it lives.
#include <string>
#include <vector>

#include "sxi/core/Trace.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace testsupport {

class TraceCapture : public Sxi::ITraceCallback {
public:
    TraceCapture() { Sxi::Trace::AddCallback(this); }
    ~TraceCapture() override { Sxi::Trace::ReleaseCallbacks(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    void Release() override {}
    void Trace(int level, const Sxi::String& message) override {
        lines.push_back(std::to_string(level) + " " + Utf8(message));
    }

    std::vector<std::string> lines;
};

}  // namespace testsupport
