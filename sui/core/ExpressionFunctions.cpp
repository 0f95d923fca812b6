// The function table, the shared function-call nodes and what each function computes.
#include "sui/core/ExpressionFunctions.h"

#include <algorithm>
#include <compare>
#include <new>

#include "sui/core/CorePlatform.h"
#include "sui/core/ExpressionRegistry.h"
#include "sui/core/NumberTexts.h"
#include "sui/core/PropertyValues.h"
#include "sui/core/SuiText.h"

namespace {

// A maxArguments of this value lets a function take any argument count that fits in int32_t;
// Recompute compares the count as int64_t against it.
constexpr int32_t kNoLimit = 2147483647;

// Indexed by ExpressionFunction, so the rows must stay in the enum's order. Recompute enforces
// each row's argument range; for example FormatByteCount takes 1 to 5 arguments, a number and up
// to four templates.
const ExpressionFunctionInfo kFunctions[kExpressionFunctionCount] = {
    {u"Concat", 2, kNoLimit},
    {u"GetLength", 1, 1},
    {u"BeginsWith", 2, 2},
    {u"EndsWith", 2, 2},
    {u"Contains", 2, 2},
    {u"Substring", 3, 3},
    {u"ToLower", 1, 1},
    {u"ToUpper", 1, 1},
    {u"ToString", 1, 1},
    {u"ToNumber", 1, 1},
    {u"ToBoolean", 1, 1},
    {u"IsNaN", 1, 1},
    {u"IsDefined", 1, 1},
    {u"Min", 1, kNoLimit},
    {u"Max", 1, kNoLimit},
    {u"FormatStringWithEllipsis", 2, 2},
    {u"FormatNumber", 1, 2},
    {u"FormatIso8601Date", 1, 3},
    {u"FormatIso8601Time", 1, 3},
    {u"FormatByteCount", 1, 5},
    {u"CurrentIso8601DateTime", 0, 0},
    {u"RegKeyValue", 1, 2},
};

// Identifies a shared call by its function index and the exact argument node pointers. The
// defaulted <=> orders keys by index, then lexicographically by pointer, so two calls on distinct
// nodes with equal values stay separate nodes.
struct CallKey {
    int index;
    std::vector<ExpressionNode*> arguments;
    auto operator<=>(const CallKey&) const = default;
};

// An argument's text view as a range.
struct TextView {
    const char16_t* begin;
    int length;
    const char16_t* end() const { return begin + length; }
};
// The view borrows the text held by the argument's value; nothing is copied here.
TextView TextOf(ExpressionNode* node) {
    const ExpressionValue& value = node->GetValue();
    return {value.GetText(), value.GetTextLength()};
}

// Passes the length explicitly, so the text is not measured again.
bool SetText(ExpressionValue& value, const SuiString& text) { return value.SetString(text.c_str(), text.GetLength()); }

// Succeeds only when the parser reports success and the copied text still has the value's full
// length.
bool ParseDateArgument(ExpressionNode* node, SuiDateTime* time) {
    SuiString text(node->GetString(), node->GetValue().GetTextLength());
    bool ok = false;
    ParseIso8601DateTime(text.c_str(), time, &ok);
    return ok && text.GetLength() == node->GetValue().GetTextLength();
}

// The locale argument at `index` (1024, the user's default, when absent); false when it is not a number.
bool LocaleArgument(const std::vector<ExpressionNodePtr>& arguments, size_t index, uint32_t* locale) {
    *locale = kSuiUserDefaultLocale;
    // An absent argument is not an error: the default locale stays set. For example,
    // FormatNumber(5) formats with 1024.
    if (arguments.size() <= index) return true;
    // A NaN locale makes every caller set its result to undefined.
    if (arguments[index]->IsNaN()) return false;
    *locale = static_cast<uint32_t>(arguments[index]->GetNumber());
    return true;
}

// NaN arguments are skipped, and the first number found is always taken as the current best.
// Min(5, NaN, 2) gives 2; if every argument is NaN, as in Min(NaN), the result is NaN.
bool MinOrMax(ExpressionValue& value, const std::vector<ExpressionNodePtr>& arguments, bool smallest) {
    bool found = false;
    int32_t best = 0;
    for (const ExpressionNodePtr& argument : arguments) {
        if (argument->IsNaN()) continue;
        int32_t n = argument->GetNumber();
        if (!found || (smallest ? n < best : n > best)) best = n;
        found = true;
    }
    return found ? value.SetNumber(best) : value.SetNaN();
}

// Both positions are clamped to [0, length-1], with NaN read as 0, and are swapped when they are
// reversed; the copy excludes the end position. Substring("hello", 1, 3) gives "el", and
// Substring("hello", 4, 1) swaps to 1..4 and gives "ell".
bool Substring(ExpressionValue& value, ExpressionNode* s, ExpressionNode* from, ExpressionNode* to) {
    TextView text = TextOf(s);
    // Returns early for empty text because the clamp's upper bound would otherwise be -1, below
    // its lower bound.
    if (text.length == 0) return value.SetString(u"", 0);
    auto clamp = [&](ExpressionNode* n) { return n->IsNaN() ? 0 : std::clamp(n->GetNumber(), 0, text.length - 1); };
    int start = clamp(from);
    int end = clamp(to);
    if (start > end) std::swap(start, end);
    SuiString copy(text.begin + start, end - start);
    return SetText(value, copy);
}

// A NaN or negative limit gives undefined. Text within the limit is kept whole.
bool WithEllipsis(ExpressionValue& value, ExpressionNode* s, ExpressionNode* n) {
    if (n->IsNaN() || n->GetNumber() < 0) return value.SetUndefined();
    TextView text = TextOf(s);
    int limit = n->GetNumber();
    if (text.length <= limit) {
        SuiString whole(text.begin, text.length);
        return SetText(value, whole);
    }
    // Past the limit, the text is cut to limit-3 characters and "..." is appended, so the result
    // is exactly limit long. "abcdefgh" with limit 5 gives "ab..."; with a limit of 3 or less the
    // text is cut to the limit with no dots, so limit 2 gives "ab".
    SuiString cut(text.begin, limit <= 3 ? limit : limit - 3);
    if (limit > 3) cut.Append(u"...");
    return SetText(value, cut);
}

// The first argument must parse as an ISO 8601 value. The optional second argument names a style,
// and the optional third gives a locale.
bool FormatDateOrTime(ExpressionValue& value, const std::vector<ExpressionNodePtr>& arguments, bool date) {
    SuiDateTime time{};
    if (!ParseDateArgument(arguments[0].get(), &time)) return value.SetUndefined();
    SuiDateStyle dateStyle = SuiDateStyle::Short;
    SuiTimeStyle timeStyle = SuiTimeStyle::HoursMinutesSeconds;
    // An absent style takes its default name and passes through the same comparisons. A style name
    // belonging to the other kind, such as "LongDate" given to FormatIso8601Time, gives undefined.
    const char16_t* style = arguments.size() > 1 ? arguments[1]->GetString() : (date ? u"ShortDate" : u"HoursMinutesSeconds");
    if (date && StringsEqual(style, u"ShortDate")) dateStyle = SuiDateStyle::Short;
    else if (date && StringsEqual(style, u"LongDate")) dateStyle = SuiDateStyle::Long;
    else if (!date && StringsEqual(style, u"HoursMinutesSeconds")) timeStyle = SuiTimeStyle::HoursMinutesSeconds;
    else if (!date && StringsEqual(style, u"HoursMinutes")) timeStyle = SuiTimeStyle::HoursMinutes;
    else if (!date && StringsEqual(style, u"Hours")) timeStyle = SuiTimeStyle::Hours;
    else return value.SetUndefined();
    uint32_t locale;
    if (!LocaleArgument(arguments, 2, &locale)) return value.SetUndefined();
    SuiString text;
    bool made = date ? SuiFormatDateText(locale, dateStyle, time, text) : SuiFormatTimeText(locale, timeStyle, time, text);
    return made ? SetText(value, text) : value.SetUndefined();
}

// Arguments 1 to 4 become the templates; those not given stay empty. The locale is always the user
// default.
bool ByteCount(ExpressionValue& value, const std::vector<ExpressionNodePtr>& arguments) {
    ExpressionNode* n = arguments[0].get();
    // Rejecting NaN and negative numbers before the cast keeps a negative count from becoming a
    // huge unsigned one.
    if (n->IsNaN() || n->GetNumber() < 0) return value.SetUndefined();
    SuiString templates[4];
    for (size_t i = 1; i < arguments.size() && i <= 4; ++i)
        templates[i - 1].Assign(arguments[i]->GetString(), arguments[i]->GetValue().GetTextLength());
    SuiString text;
    if (!FormatByteCountText(kSuiUserDefaultLocale, static_cast<uint64_t>(n->GetNumber()), templates, text))
        return value.SetUndefined();
    return SetText(value, text);
}

}  // namespace

// An out-of-range index gets a row with an empty name and a maximum of -1, so no argument count
// passes Recompute's range check.
const ExpressionFunctionInfo& GetExpressionFunctionInfo(int index) {
    static const ExpressionFunctionInfo none{u"", 0, -1};
    return index >= 0 && index < kExpressionFunctionCount ? kFunctions[index] : none;
}

// Linear search that returns the first row whose name StringsEqual matches.
int LookupExpressionFunction(const char16_t* name) {
    for (int i = 0; i < kExpressionFunctionCount; ++i)
        if (StringsEqual(kFunctions[i].name, name)) return i;
    return -1;
}

// ListenTo registers this node with each argument, which takes a reference on that argument and
// sets this node's depth.
FunctionCallExpression::FunctionCallExpression(int index, std::vector<ExpressionNodePtr> arguments)
    : index_(index), arguments_(std::move(arguments)) {
    ListenTo(arguments_);
}

// Rebuilds the registry key from the held arguments so the registry stops handing out this node. A
// bad_alloc is swallowed because a destructor must not throw.
FunctionCallExpression::~FunctionCallExpression() {
    TraceExpression(this, u"FunctionCallExpression destroyed.");
    try {
        CallKey key{index_, {}};
        for (const ExpressionNodePtr& argument : arguments_) key.arguments.push_back(argument.get());
        ExpressionNodeRegistry<CallKey>::Leave(key, this);
    } catch (const std::bad_alloc&) {
    }
    // Runs after leaving the registry and drops the references that ListenTo took on the
    // arguments.
    StopListeningTo(arguments_);
}

// Writes Name(a, b) with each argument's own text. Any failed append returns false, and
// GetExpressionText then yields empty text.
bool FunctionCallExpression::AppendExpressionText(SuiString& text) const {
    if (!text.Append(GetExpressionFunctionInfo(index_).name) || !text.Append(u"(")) return false;
    for (size_t i = 0; i < arguments_.size(); ++i) {
        if (i && !text.Append(u", ")) return false;
        if (!arguments_[i]->AppendExpressionText(text)) return false;
    }
    return text.Append(u")");
}

// True when any argument depends on the property; a call with no arguments depends on none.
bool FunctionCallExpression::DependsOnProperty(const char16_t* name) const {
    for (const ExpressionNodePtr& argument : arguments_)
        if (argument->DependsOnProperty(name)) return true;
    return false;
}

// Returns true when the stored value changed, which is how the propagation passes read it. The
// range check comes first, so every arg(i) below is within the count the function's row
// guarantees, for example exactly three arguments for Substring.
bool FunctionCallExpression::Recompute() {
    const ExpressionFunctionInfo& info = GetExpressionFunctionInfo(index_);
    auto count = static_cast<int64_t>(arguments_.size());
    if (count < info.minArguments || count > info.maxArguments) return value_.SetUndefined();
    auto arg = [&](size_t i) { return arguments_[i].get(); };
    switch (index_) {
    case kFnConcat: {
        SuiString joined;
        for (const ExpressionNodePtr& argument : arguments_) {
            TextView text = TextOf(argument.get());
            if (!joined.Append(text.begin, text.length)) return value_.SetUndefined();
        }
        return SetText(value_, joined);
    }
    case kFnGetLength: return value_.SetNumber(TextOf(arg(0)).length);
    case kFnBeginsWith:
    case kFnEndsWith: {
        TextView s = TextOf(arg(0)), p = TextOf(arg(1));
        // This check comes before the pointer arithmetic, which would otherwise point before the
        // start of s.
        if (p.length > s.length) return value_.SetBoolean(false);
        const char16_t* at = index_ == kFnBeginsWith ? s.begin : s.end() - p.length;
        return value_.SetBoolean(std::equal(p.begin, p.end(), at));
    }
    case kFnContains: {
        TextView s = TextOf(arg(0)), p = TextOf(arg(1));
        // An empty pattern counts as found even in empty text: Contains("", "") is true, while
        // std::search alone would return s.end() there.
        return value_.SetBoolean(p.length == 0 || std::search(s.begin, s.end(), p.begin, p.end()) != s.end());
    }
    case kFnSubstring: return Substring(value_, arg(0), arg(1), arg(2));
    case kFnToLower:
    case kFnToUpper: {
        TextView s = TextOf(arg(0));
        SuiString text(s.begin, s.length);
        if (index_ == kFnToLower) text.ToLower();
        else text.ToUpper();
        return SetText(value_, text);
    }
    case kFnToString: {
        TextView s = TextOf(arg(0));
        return value_.SetString(s.begin, s.length);
    }
    // A NaN argument stays NaN rather than becoming a number.
    case kFnToNumber: return arg(0)->IsNaN() ? value_.SetNaN() : value_.SetNumber(arg(0)->GetNumber());
    case kFnToBoolean: return value_.SetBoolean(arg(0)->GetBoolean());
    case kFnIsNaN: return value_.SetBoolean(arg(0)->IsNaN());
    case kFnIsDefined: return value_.SetBoolean(arg(0)->IsDefined());
    case kFnMin: return MinOrMax(value_, arguments_, true);
    case kFnMax: return MinOrMax(value_, arguments_, false);
    case kFnFormatStringWithEllipsis: return WithEllipsis(value_, arg(0), arg(1));
    case kFnFormatNumber: {
        uint32_t locale;
        // A NaN number or a NaN locale gives undefined.
        if (arg(0)->IsNaN() || !LocaleArgument(arguments_, 1, &locale)) return value_.SetUndefined();
        SuiString text;
        return SuiFormatGroupedNumber(locale, arg(0)->GetNumber(), text) ? SetText(value_, text) : value_.SetUndefined();
    }
    case kFnFormatIso8601Date: return FormatDateOrTime(value_, arguments_, true);
    case kFnFormatIso8601Time: return FormatDateOrTime(value_, arguments_, false);
    case kFnFormatByteCount: return ByteCount(value_, arguments_);
    // Indices without a case here set the value to undefined.
    default: return value_.SetUndefined();
    }
}

// The two indices that follow an outside source are built by the platform factories. Every other
// index gets this class, and the result is null when memory runs out.
FunctionCallExpression* FunctionCallExpression::Make(int index, std::vector<ExpressionNodePtr> arguments) {
    if (index == kFnCurrentIso8601DateTime) return MakeCurrentDateTimeCall(std::move(arguments));
    if (index == kFnRegKeyValue) return MakeRegKeyValueCall(std::move(arguments));
    return new (std::nothrow) FunctionCallExpression(index, std::move(arguments));
}

// Rejects bad indices, negative counts, a missing array and any null argument. ObtainSharedNode
// returns the live node for an equal key or builds one with the lambda.
ExpressionNodePtr CreateFunctionCallExpression(int index, ExpressionNode* const* arguments, int count) {
    if (index < 0 || index >= kExpressionFunctionCount || count < 0 || (count > 0 && !arguments)) return {};
    try {
        CallKey key{index, std::vector<ExpressionNode*>(arguments, arguments + count)};
        if (std::find(key.arguments.begin(), key.arguments.end(), nullptr) != key.arguments.end()) return {};
        return ObtainSharedNode(key, [&]() -> ExpressionNode* {
            // Turning the raw pointers into ExpressionNodePtrs gives the new node its own
            // references to the arguments.
            std::vector<ExpressionNodePtr> held(key.arguments.begin(), key.arguments.end());
            FunctionCallExpression* node = FunctionCallExpression::Make(index, std::move(held));
            if (!node) return nullptr;
            TraceExpression(node, u"FunctionCallExpression created.");
            // The value is computed before Start, so Start always sees a computed value.
            node->Recompute();
            node->Start();
            return node;
        });
    } catch (const std::bad_alloc&) {
        return {};
    }
}
