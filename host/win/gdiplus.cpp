/*
 * Counts the GDI+ sessions of the current machine. GdiplusStartup checks its arguments, hands out
 * a rising token from the state the machine keeps and records it in a live set. GdiplusShutdown
 * removes the token and GdiplusSessionCount reports the set's size, each under the same mutex.
 */
#include "host/win/gdiplus.h"

#include <mutex>
#include <set>

#include "host/sim/Machine.h"

namespace {

struct GdiplusSessions {
    std::mutex mutex;
    // Tokens start at 1, so a started session's token is not 0.
    ULONG_PTR next = 1;
    std::set<ULONG_PTR> live;
};

GdiplusSessions& Sessions() { return sim::Machine::Current().State<GdiplusSessions>(); }

// Handed to callers that suppress the background thread; it zeroes the token and reports Ok.
Gdiplus::Status Hook(ULONG_PTR* token) {
    if (token) *token = 0;
    return Gdiplus::Ok;
}
void Unhook(ULONG_PTR) {}

}  // namespace

namespace Gdiplus {

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    // An armed failure is answered before any argument is checked.
    if (auto code = sim::Machine::Current().failures().Take("GdiplusStartup")) return static_cast<Status>(*code);
    if (!token || !input) return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
    if (input->SuppressBackgroundThread && !output) return InvalidParameter;
    if (output) *output = GdiplusStartupOutput{&Hook, &Unhook};
    GdiplusSessions& sessions = Sessions();
    std::lock_guard lock(sessions.mutex);
    *token = sessions.next++;
    sessions.live.insert(*token);
    return Ok;
}

void GdiplusShutdown(ULONG_PTR token) {
    GdiplusSessions& sessions = Sessions();
    std::lock_guard lock(sessions.mutex);
    // Erasing an unknown token changes nothing.
    sessions.live.erase(token);
}

}  // namespace Gdiplus

namespace hostwin {

int GdiplusSessionCount() {
    GdiplusSessions& sessions = Sessions();
    std::lock_guard lock(sessions.mutex);
    return static_cast<int>(sessions.live.size());
}

}  // namespace hostwin
