#include "sui/mac/lib/util/SUIBinding.h"

#include <mutex>

#include "host/mac/CFNumber.h"
#include "sui/core/ExpressionParser.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

// One parse at a time in the process.
std::mutex& ParseLock() {
    static std::mutex lock;
    return lock;
}

Sxi::String SxiText(const std::u16string& text) { return Sxi::String(text.data(), static_cast<int32_t>(text.size())); }

}  // namespace

SUIBinding* SUIBinding::bindingWithAttribute(const char16_t* text, SUIBindingDelegate* delegate) {
    std::u16string expression = text ? text : u"";
    if (!expression.empty() && expression[0] == u'~') expression.erase(0, 1);
    return new SUIBinding(std::move(expression), delegate);
}

SUIBinding* SUIBinding::CopyForDelegate(SUIBindingDelegate* delegate) const { return new SUIBinding(expression_, delegate); }

SUIBinding::~SUIBinding() {
    // The tree goes before its leaves, under the parse lock: letting nodes go changes the shared
    // registries (and the literals other bindings share) as parsing does.
    std::lock_guard lock(ParseLock());
    tree_.Reset();
}

ExpressionNodePtr SUIBinding::Context::GetPropertyNode(const char16_t* name) {
    return ExpressionNodePtr(FindOrCreateProperty(name));
}

bool SUIBinding::Parse(SuiString* error) {
    if (parseTried_) {
        if (error && !tree_) error->Assign(u"Invalid binding expression.");
        return static_cast<bool>(tree_);
    }
    parseTried_ = true;
    SuiString message;
    {
        std::lock_guard lock(ParseLock());
        tree_ = ParseExpression(expression_.c_str(), static_cast<int>(expression_.size()), &context_, &message);
    }
    if (tree_) return true;
    if (error) {
        error->Assign(message);  // the caller reports it, with where the binding was written
        return false;
    }
    Sxi::Trace(1, "Binding ~%1 does not parse: %2", SxiText(expression_),
               Sxi::String(message.c_str(), message.GetLength()));
    return false;
}

void SUIBinding::RefreshLeaves() {
    for (int i = 0; i < context_.GetPropertyCount(); ++i) {
        PropertyValue* leaf = context_.GetPropertyNodeAt(i);
        NSObject* value = delegate_ ? delegate_->resolveBinding(leaf->GetName().c_str()) : nullptr;
        if (auto* text = SUIAs<NSString>(value)) {
            const std::u16string& units = text->Units();
            // Global properties and boolean element properties are stored as the texts "true" and
            // "false"; on the Mac only the exact text "true" is true, so "!NextButtonEnabled" of
            // "false" must be true. The shared language would take any non-empty text as true.
            if (units == u"true" || units == u"false")
                leaf->SetBoolean(units == u"true");
            else
                leaf->SetString(units.data(), static_cast<int>(units.size()));
        } else if (auto* boolean = SUIAs<CFBooleanObject>(value)) {
            leaf->SetBoolean(boolean->Value());
        } else if (auto* number = SUIAs<NSNumber>(value)) {
            // Only a 32-bit integer is a number of the language.
            if (!number->IsFloat() && number->Integer() >= INT32_MIN && number->Integer() <= INT32_MAX)
                leaf->SetNumber(static_cast<int32_t>(number->Integer()));
            else
                leaf->SetNaN();
        } else {
            leaf->SetUndefined();
        }
    }
}

NSString* SUIBinding::EvaluateText() {
    if (!Parse(nullptr)) return nullptr;
    RefreshLeaves();
    const ExpressionValue& value = tree_->GetValue();
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(value.GetText()),
                                          static_cast<NSUInteger>(value.GetTextLength()));
}

NSString* SUIBinding::evaluate() {
    NSString* text = EvaluateText();
    lastEvaluation_ = SUIRef<NSString>(text);
    evaluated_ = true;
    return text;
}

bool SUIBinding::evaluationHasChanged() {
    if (parseTried_ && !tree_) return false;  // reported once; nothing ever changes
    return !evaluated_ || evaluationDiffersFrom(lastEvaluation_.get());
}

bool SUIBinding::evaluationDiffersFrom(const NSString* text) {
    if (parseTried_ && !tree_) return false;
    NSString* now = EvaluateText();
    if (!now || !text) return now != text;
    return !now->isEqualToString(text);
}

bool SUIBinding::SourcesChangedSince(SUIBindingSources::Count at) {
    if (!parseTried_) return true;
    if (!tree_) return false;
    if (SUIBindingSources::AllChangedAt() > at) return true;
    if (!leafCountsTaken_) {
        for (int i = 0; i < context_.GetPropertyCount(); ++i)
            leafCounts_.push_back(SUIBindingSources::CellOf(context_.GetPropertyNodeAt(i)->GetName().c_str()));
        leafCountsTaken_ = true;
    }
    for (const std::atomic<SUIBindingSources::Count>* count : leafCounts_)
        if (count->load(std::memory_order_acquire) > at) return true;
    return false;
}

std::string SUIBinding::description() {
    NSString* text = EvaluateText();
    NSString* written = SUIMakeNSString(expression_);
    return std::string("~") + written->UTF8String() + " (" + (text ? text->UTF8String() : "") + ")";
}
