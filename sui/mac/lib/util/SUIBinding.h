#pragma once
// The stored form of a "~" property value on the Mac: an expression of the shared language,
// evaluated whenever the owning element reads the property. The binding parses its text once
// (parsing, and letting a parsed tree go, take one process-wide lock, as bindings may be made and
// released off the main thread and the shared registries are not locked) into a context of its own, whose names are its leaves; before each
// evaluation every leaf takes the value its delegate resolves (an NSString, the exact texts "true"
// and "false" as booleans, an NSNumber holding a
// 32-bit integer, else not-a-number, a CFBoolean, or nil for undefined). Evaluation is the main
// thread's.
//
// A text that does not parse is reported once (as a warning of the trace) and evaluates to no
// text at all; such a binding never reports a change.
#include <atomic>
#include <string>
#include <vector>

#include "host/mac/CFString.h"
#include "sui/core/ExpressionNodes.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/core/SuiString.h"
#include "sui/mac/lib/util/SUIBindingSources.h"
#include "sui/mac/lib/util/SUIRef.h"

// Whom a binding asks for its names' values: its element (or a host).
class SUIBindingDelegate {
public:
    virtual ~SUIBindingDelegate() = default;
    virtual NSObject* resolveBinding(const char16_t* identifier) = 0;
};

class SUIBinding : public NSObject {
public:
    // A new binding (one reference) of the text with one leading "~" removed.
    static SUIBinding* bindingWithAttribute(const char16_t* text, SUIBindingDelegate* delegate);
    // The same expression for another delegate (a Defaults value applied to an element).
    SUIBinding* CopyForDelegate(SUIBindingDelegate* delegate) const;

    // Parses now when not tried yet; false with the parser's message in `error`, which the caller
    // reports (without one, a failure is traced here, once).
    bool Parse(SuiString* error);
    // The text of a fresh evaluation, kept as the last one; null when the text does not parse.
    NSString* evaluate();
    // Whether a fresh evaluation's text differs from the last one (true before the first).
    bool evaluationHasChanged();
    // Whether a fresh evaluation's text differs from the one given; neither keeps the new text.
    bool evaluationDiffersFrom(const NSString* text);
    // Whether a name the expression reads, or where names resolve, may have changed since the count
    // `at` (SUIBindingSources): false only when every change since is counted and none reaches it,
    // so that an evaluation now gives the text an evaluation after reading `at` gave. Never true
    // for a text that does not parse; always true before the text was parsed.
    bool SourcesChangedSince(SUIBindingSources::Count at);

    const std::u16string& expression() const { return expression_; }
    SUIBindingDelegate* delegate() const { return delegate_; }
    std::string description();

private:
    SUIBinding(std::u16string expression, SUIBindingDelegate* delegate)
        : expression_(std::move(expression)), delegate_(delegate) {}
    ~SUIBinding() override;
    // The leaves: every name the expression uses, made on demand while parsing.
    class Context : public ExpressionPropertyCollection {
    public:
        ExpressionNodePtr GetPropertyNode(const char16_t* name) override;
    };
    void RefreshLeaves();
    NSString* EvaluateText();

    std::u16string expression_;
    SUIBindingDelegate* delegate_;
    Context context_;
    ExpressionNodePtr tree_;
    bool parseTried_ = false;
    SUIRef<NSString> lastEvaluation_;
    bool evaluated_ = false;
    // The change counts of the names the expression reads, taken once it is parsed.
    std::vector<const std::atomic<SUIBindingSources::Count>*> leafCounts_;
    bool leafCountsTaken_ = false;
};
