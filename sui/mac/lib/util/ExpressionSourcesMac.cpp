// The Mac half of the two expression calls that follow an outside source: CurrentIso8601DateTime,
// the local time kept current by a one-second timer on the run loop of the thread that made the
// call; RegKeyValue, undefined, as the Mac has no registry.
#include <cmath>
#include <cstdio>
#include <new>

#include "host/mac/CFDate.h"
#include "host/mac/CFRunLoop.h"
#include "host/mac/CFTimeZone.h"
#include "sui/core/ExpressionFunctions.h"
#include "sui/mac/lib/util/SUIBindingSources.h"

namespace {

class CurrentDateTimeCall : public FunctionCallExpression {
public:
    explicit CurrentDateTimeCall(std::vector<ExpressionNodePtr> arguments)
        : FunctionCallExpression(kFnCurrentIso8601DateTime, std::move(arguments)) {}
    ~CurrentDateTimeCall() override {
        if (timer_) {
            CFRunLoopTimerInvalidate(timer_);
            CFRelease(timer_);
        }
    }

    bool Recompute() override { return false; }  // the timer keeps the value

protected:
    void Start() override {
        Tick();
        // On each whole second from the next one on.
        CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
        timer_ = CFRunLoopTimerCreate(kCFAllocatorDefault, std::floor(now) + 1.0, 1.0, 0, 0, &OnTimer, &context);
        if (timer_) CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer_, kCFRunLoopCommonModes);
    }

private:
    static void OnTimer(CFRunLoopTimerRef, void* self) { static_cast<CurrentDateTimeCall*>(self)->Tick(); }

    void Tick() {
        CFTimeZoneRef zone = CFTimeZoneCopyDefault();
        CFGregorianDate now = CFAbsoluteTimeGetGregorianDate(CFAbsoluteTimeGetCurrent(), zone);
        if (zone) CFRelease(zone);
        char text[48];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(now.year), now.month, now.day,
                      now.hour, now.minute, static_cast<int>(now.second));
        char16_t wide[20];
        for (int i = 0; i < 20; ++i) wide[i] = static_cast<char16_t>(text[i]);
        if (!value_.SetString(wide, 19)) return;
        PropagateChange();
        // No name stands for the clock: every binding is evaluated again.
        SUIBindingSources::AllChanged();
    }

    CFRunLoopTimerRef timer_ = nullptr;
};

// A registry value: there is no registry on the Mac, so the call is undefined whatever it names.
class RegKeyValueCall : public FunctionCallExpression {
public:
    explicit RegKeyValueCall(std::vector<ExpressionNodePtr> arguments)
        : FunctionCallExpression(kFnRegKeyValue, std::move(arguments)) {}
    bool Recompute() override { return value_.SetUndefined(); }
};

}  // namespace

FunctionCallExpression* MakeCurrentDateTimeCall(std::vector<ExpressionNodePtr> arguments) {
    return new (std::nothrow) CurrentDateTimeCall(std::move(arguments));
}

FunctionCallExpression* MakeRegKeyValueCall(std::vector<ExpressionNodePtr> arguments) {
    return new (std::nothrow) RegKeyValueCall(std::move(arguments));
}
