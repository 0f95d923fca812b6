// CurrentIso8601DateTime and RegKeyValue: calls whose value follows the clock or the registry, so
// they start a propagation themselves.
#include <new>

#include "host/win/time.h"
#include "sui/win/core/ExpressionFunctions.h"
#include "sui/win/core/UiTimer.h"

namespace {

// The local time, written year-month-dayThours:minutes:seconds, updated on each whole second.
class FunctionCallCurrentIso8601DateTimeExpression : public FunctionCallExpression {
public:
    explicit FunctionCallCurrentIso8601DateTimeExpression(std::vector<ExpressionNodePtr> arguments)
        : FunctionCallExpression(kFnCurrentIso8601DateTime, std::move(arguments)) {}
    ~FunctionCallCurrentIso8601DateTimeExpression() override { timer_.Stop(); }

    bool Recompute() override { return false; }  // the timer keeps the value

protected:
    void Start() override { Tick(); }

private:
    static void OnTimer(UiTimer*, void* self) { static_cast<FunctionCallCurrentIso8601DateTimeExpression*>(self)->Tick(); }

    void Tick() {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        UINT wait = now.wMilliseconds >= 1000 ? 1000 : 1000u - now.wMilliseconds;
        timer_.Start(wait, &OnTimer, this);
        SuiString text;
        if (!text.FormatIso8601(now)) return;
        if (value_.SetString(text.c_str(), text.GetLength())) PropagateChange();
    }

    UiTimer timer_;
};

class FunctionCallRegKeyValueExpression : public FunctionCallExpression {
public:
    explicit FunctionCallRegKeyValueExpression(std::vector<ExpressionNodePtr> arguments)
        : FunctionCallExpression(kFnRegKeyValue, std::move(arguments)) {}

    bool Recompute() override { return value_.SetUndefined(); }
};

}  // namespace

FunctionCallExpression* MakeCurrentDateTimeCall(std::vector<ExpressionNodePtr> arguments) {
    return new (std::nothrow) FunctionCallCurrentIso8601DateTimeExpression(std::move(arguments));
}

FunctionCallExpression* MakeRegKeyValueCall(std::vector<ExpressionNodePtr> arguments) {
    return new (std::nothrow) FunctionCallRegKeyValueExpression(std::move(arguments));
}
