#pragma once
// The 22 built-in functions of the expression language: called as Name(arguments) or, with the
// first argument in front, as argument.Name(more arguments). Each call is a shared computed node
// whose value follows its arguments; CurrentIso8601DateTime and RegKeyValue also follow the clock
// and the registry and start a propagation themselves.
#include <cstdint>
#include <vector>

#include "sui/core/ExpressionNodes.h"

struct ExpressionFunctionInfo {
    const char16_t* name;
    int32_t minArguments;
    int32_t maxArguments;  // 2147483647: no limit
};

enum ExpressionFunction : int {
    kFnConcat = 0, kFnGetLength, kFnBeginsWith, kFnEndsWith, kFnContains, kFnSubstring, kFnToLower, kFnToUpper,
    kFnToString, kFnToNumber, kFnToBoolean, kFnIsNaN, kFnIsDefined, kFnMin, kFnMax, kFnFormatStringWithEllipsis,
    kFnFormatNumber, kFnFormatIso8601Date, kFnFormatIso8601Time, kFnFormatByteCount, kFnCurrentIso8601DateTime,
    kFnRegKeyValue, kExpressionFunctionCount,
};

// The table, in index order.
const ExpressionFunctionInfo& GetExpressionFunctionInfo(int index);
// The index of the function with exactly that name, or -1.
int LookupExpressionFunction(const char16_t* name);
// The live call of the function on the very same argument nodes, or a new one (its value
// computed once). Null without memory or for a bad index.
ExpressionNodePtr CreateFunctionCallExpression(int index, ExpressionNode* const* arguments, int count);

class FunctionCallExpression : public ComputedExpressionNode {
public:
    ~FunctionCallExpression() override;
    bool Recompute() override;
    bool AppendExpressionText(SuiString& text) const override;
    bool DependsOnProperty(const char16_t* name) const override;
    int GetFunctionIndex() const { return index_; }

    // Makes the node of the index's class (null without memory).
    static FunctionCallExpression* Make(int index, std::vector<ExpressionNodePtr> arguments);

protected:
    FunctionCallExpression(int index, std::vector<ExpressionNodePtr> arguments);
    // Called once the node is fully made (value computed, registered).
    virtual void Start() {}

    int index_;
    std::vector<ExpressionNodePtr> arguments_;

    friend ExpressionNodePtr CreateFunctionCallExpression(int, ExpressionNode* const*, int);
};

// The two calls that follow an outside source: each platform's half makes them (the local clock,
// updated each second; the registry, undefined where there is none).
FunctionCallExpression* MakeCurrentDateTimeCall(std::vector<ExpressionNodePtr> arguments);
FunctionCallExpression* MakeRegKeyValueCall(std::vector<ExpressionNodePtr> arguments);
