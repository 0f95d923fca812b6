// CurrentIso8601DateTime and RegKeyValue: calls whose value follows the clock or the registry, so
// they start a propagation themselves.
#include <new>

#include "host/win/time.h"
#include "sui/core/ExpressionFunctions.h"
#include "sui/win/core/Registry.h"
#include "sui/win/core/RegistryWatcher.h"
#include "sui/win/core/SuiFormat.h"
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
        if (!FormatIso8601(text, now)) return;
        if (value_.SetString(text.c_str(), text.GetLength())) PropagateChange();
    }

    UiTimer timer_;
};

// A registry value named by a value path (or a key path and a value name), kept current by a
// registry watcher on its key.
class FunctionCallRegKeyValueExpression : public FunctionCallExpression {
public:
    explicit FunctionCallRegKeyValueExpression(std::vector<ExpressionNodePtr> arguments)
        : FunctionCallExpression(kFnRegKeyValue, std::move(arguments)) {}
    ~FunctionCallRegKeyValueExpression() override { watcher_.Stop(); }

    bool Recompute() override {
        HKEY root = nullptr;
        SuiString keyPath, valueName;
        if (!Split(root, keyPath, valueName)) {
            Forget();
            return value_.SetUndefined();
        }
        if (watchActive_ && root == root_ && keyPath.Equals(keyPath_.c_str()) && valueName.Equals(valueName_.c_str()))
            return false;
        root_ = root;
        keyPath.TransferTo(keyPath_);
        valueName.TransferTo(valueName_);
        watchActive_ = watcher_.Watch(root_, keyPath_.c_str(), &OnRegistryChanged, this);
        return Read();
    }

private:
    bool Split(HKEY& root, SuiString& keyPath, SuiString& valueName) {
        const ExpressionValue& path = arguments_[0]->GetValue();
        SuiString pathText(path.GetText(), path.GetTextLength());
        if (!ParseRegistryValuePath(pathText.c_str(), root, keyPath, valueName)) return false;
        if (arguments_.size() < 2) return true;
        if (!valueName.IsEmpty()) return false;  // the path names a value already
        const ExpressionValue& name = arguments_[1]->GetValue();
        return valueName.Assign(name.GetText(), name.GetTextLength());
    }

    void Forget() {
        watcher_.Stop();
        watchActive_ = false;
        root_ = nullptr;
        keyPath_.Empty();
        valueName_.Empty();
    }

    // Reads the value: a DWORD as its number, else a string as its text, else undefined.
    bool Read() {
        RegistryKey key;
        if (!key.Open(root_, keyPath_.c_str(), KEY_QUERY_VALUE, false)) return value_.SetUndefined();
        DWORD number = 0;
        if (key.GetDword(valueName_.c_str(), number)) return value_.SetNumber(static_cast<int32_t>(number));
        SuiString text;
        if (key.GetString(valueName_.c_str(), text)) return value_.SetString(text.c_str(), text.GetLength());
        return value_.SetUndefined();
    }

    static void OnRegistryChanged(RegistryWatcher*, void* self) {
        auto* node = static_cast<FunctionCallRegKeyValueExpression*>(self);
        if (node->Read()) node->PropagateChange();
    }

    RegistryWatcher watcher_;
    bool watchActive_ = false;
    HKEY root_ = nullptr;
    SuiString keyPath_;
    SuiString valueName_;
};

}  // namespace

FunctionCallExpression* MakeCurrentDateTimeCall(std::vector<ExpressionNodePtr> arguments) {
    return new (std::nothrow) FunctionCallCurrentIso8601DateTimeExpression(std::move(arguments));
}

FunctionCallExpression* MakeRegKeyValueCall(std::vector<ExpressionNodePtr> arguments) {
    return new (std::nothrow) FunctionCallRegKeyValueExpression(std::move(arguments));
}
