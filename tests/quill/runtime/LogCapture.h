#pragma once
// Collects what the runtime writes through its member and client log hooks for the life of the object.
#include <string>
#include <vector>

#include "quill/runtime/Log.h"

namespace quilltest {

struct LogLine {
    int level;
    uint32_t flags;
    std::string text;
};

class LogCapture {
public:
    LogCapture() {
        Current() = this;
        QUILL_Log_SetHook(&LogCapture::OnMember, 0);
        QUILL_ClientLog_SetHook(&LogCapture::OnClient, 0);
    }
    ~LogCapture() {
        QUILL_Log_SetHook(nullptr, 0);
        QUILL_ClientLog_SetHook(nullptr, 0);
        Current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> member;
    std::vector<LogLine> client;

    // Every member-hook line of a level joined, for substring checks.
    std::string MemberText(int level = 0) const {
        std::string all;
        for (const LogLine& line : member) {
            if (line.level == level) all += line.text;
        }
        return all;
    }

private:
    static LogCapture*& Current() {
        static LogCapture* current = nullptr;
        return current;
    }
    static void OnMember(int level, uint32_t flags, const char* text) {
        if (Current()) Current()->member.push_back({level, flags, text});
    }
    static void OnClient(int level, uint32_t flags, const char* text) {
        if (Current()) Current()->client.push_back({level, flags, text});
    }
};

}  // namespace quilltest
