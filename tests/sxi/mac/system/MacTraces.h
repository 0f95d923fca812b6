#pragma once
// Collects the library's free trace lines ("<level> <message>") for as long as it lives.
#include <string>
#include <vector>

#include "sxi/core/Trace.h"

namespace mactest {

class TraceLines : public Sxi::ITraceCallback {
public:
    TraceLines() { Sxi::Trace::AddCallback(this); }
    ~TraceLines() override { Sxi::Trace::ReleaseCallbacks(); }
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    void Release() override {}
    void Trace(int level, const Sxi::String& message) override {
        Sxi::ByteArray bytes = message.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        lines.push_back(std::to_string(level) + " " +
                        std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size())));
    }
    // Every line as one text, for searching.
    std::string All() const {
        std::string all;
        for (const std::string& line : lines) all += line + "\n";
        return all;
    }

    std::vector<std::string> lines;
};

}  // namespace mactest
