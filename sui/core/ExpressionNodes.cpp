// Node lifetime, listeners, the three-pass change propagation and the trace.
#include "sui/core/ExpressionNodes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiText.h"

namespace {

// Nodes are made and let go on every thread that parses bindings.
std::atomic<int> g_liveNodes{0};
// A plain bool, unlike the atomic node count.
bool g_traceEnabled = false;
// The number of tabs put before each trace line.
int g_traceDepth = 0;
// A change made while another propagates (a bound setter that sets a property) waits for the
// running one to end: the nodes between are then in the middle of their passes, and a change met
// there would be taken for one already handled.
bool g_propagating = false;
// Queued in arrival order; each ExpressionNodePtr keeps its node alive, and PropagateChange queues
// a node at most once.
std::vector<ExpressionNodePtr> g_pendingChanges;

}  // namespace

// ---- Trace and count ----------------------------------------------------------------------------

bool IsExpressionTraceEnabled() { return g_traceEnabled; }
void SetExpressionTraceEnabled(bool enabled) { g_traceEnabled = enabled; }
// Counts only nodes built with counted set.
int GetExpressionNodeCount() { return g_liveNodes; }

ExpressionTraceIndent::ExpressionTraceIndent() { ++g_traceDepth; }
// Floors at zero so the indent never goes negative.
ExpressionTraceIndent::~ExpressionTraceIndent() { g_traceDepth = std::max(0, g_traceDepth - 1); }

// Wraps the text in quotes and puts a backslash before each backslash or quote. A null text counts
// as empty, and a negative count measures the text.
bool QuoteExpressionString(const char16_t* text, int count, SuiString& quoted) {
    if (!text) text = u"";
    if (count < 0) count = TextLength(text);
    if (!quoted.Append(u"\"", 1)) return false;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] != u'\\' && text[i] != u'"') continue;
        if (!quoted.Append(text + start, i - start) || !quoted.Append(u"\\", 1)) return false;
        // start is set to the special character itself, so the next chunk appends it after its
        // backslash: a"b becomes "a\"b".
        start = i;
    }
    return quoted.Append(text + start, count - start) && quoted.Append(u"\"", 1);
}

// String values are quoted; other types are appended as their text form.
bool AppendTraceValue(const ExpressionNode* node, SuiString& text) {
    const ExpressionValue& value = node->GetCachedValue();
    if (value.GetType() == ExpressionValueType::String)
        return QuoteExpressionString(value.GetText(), value.GetTextLength(), text);
    return text.Append(value.GetText(), value.GetTextLength());
}

// Builds a prefix of depth tabs, then the node's address, its expression text and, if asked, its
// value, then writes the message and a line end.
void TraceExpression(const ExpressionNode* node, const char16_t* message, bool withValue) {
    if (!g_traceEnabled) return;
    SuiString prefix;
    prefix.AppendRepeated(u'\t', g_traceDepth);
    if (node) {
        SuiString expression = node->GetExpressionText();
        prefix.AppendFormat(u"[Expression 0x%1!I64x!; %2", static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)),
                            expression);
        if (withValue) {
            prefix.Append(u"; ");
            AppendTraceValue(node, prefix);
        }
        prefix.Append(u"] - ");
    }
    SuiTraceText(prefix.c_str());
    SuiTraceText(message);
    SuiTraceText(u"\r\n");
}

// ---- ExpressionNode ---------------------------------------------------------------------------

ExpressionNode::ExpressionNode(bool counted) : counted_(counted) {
    // Only counted nodes change the live count, in both the constructor and the destructor.
    if (counted_) ++g_liveNodes;
}

ExpressionNode::~ExpressionNode() {
    if (counted_) --g_liveNodes;
}

// Deletes the node when the last reference goes; the caller must not touch it afterwards.
void ExpressionNode::Release() {
    if (--references_ == 0) delete this;
}

SuiString ExpressionNode::GetExpressionText() const {
    SuiString text;
    // Text from a failed append is discarded, so the result is empty rather than partial.
    if (!AppendExpressionText(text)) text.Empty();
    return text;
}

// ---- MutableExpressionNode ----------------------------------------------------------------------

MutableExpressionNode::~MutableExpressionNode() = default;

namespace {

// From this many slots on, the listeners' slots are looked up in a table rather than searched.
constexpr size_t kIndexedListeners = 16;

}  // namespace

// Uses the table when one is built and a linear search otherwise; a null listener is never found.
size_t MutableExpressionNode::FindListener(IExpressionListener* listener) const {
    if (!listener) return kNoSlot;
    if (!listenerSlots_.empty()) return listenerSlots_.Find(listener);
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    return found == listeners_.end() ? kNoSlot : static_cast<size_t>(found - listeners_.begin());
}

// Drops holes and rebuilds the table, mapping each listener to its new slot, but only when 16 or
// more listeners remain; below that the table stays empty and lookups search linearly.
void MutableExpressionNode::CompactListeners() {
    std::erase(listeners_, nullptr);
    listenerSlots_.Clear();
    if (listeners_.size() < kIndexedListeners) return;
    listenerSlots_.Reserve(listeners_.size());
    for (size_t i = 0; i < listeners_.size(); ++i) listenerSlots_.Set(listeners_[i], i);
}

// Refuses null and duplicate listeners. On bad_alloc the push is undone and the table dropped,
// leaving the list searchable.
bool MutableExpressionNode::AddListener(IExpressionListener* listener) {
    if (!listener) return false;
    try {
        if (!listenerSlots_.empty()) {
            // One probe finds a listener that is there already or makes its entry.
            if (!listenerSlots_.Insert(listener, listeners_.size())) return false;
            listeners_.push_back(listener);
        } else {
            if (FindListener(listener) != kNoSlot) return false;
            listeners_.push_back(listener);
            // Reaching 16 entries builds the table.
            if (listeners_.size() >= kIndexedListeners) CompactListeners();  // builds the table
        }
    } catch (const std::bad_alloc&) {
        if (!listeners_.empty() && listeners_.back() == listener) listeners_.pop_back();
        listenerSlots_.Clear();  // searched again until the next compaction
        return false;
    }
    // liveListeners_ counts the slots that are not null. listenerChanges_ tells running
    // ForEachListener passes that membership changed, and AddRef gives each listener's
    // registration a reference on this node.
    ++liveListeners_;
    ++listenerChanges_;
    AddRef();
    return true;
}

bool MutableExpressionNode::RemoveListener(IExpressionListener* listener) {
    // The slot is set to null rather than erased, so other listeners' slots and table entries stay
    // valid.
    const size_t slot = listenerSlots_.empty() ? FindListener(listener) : listenerSlots_.Take(listener);
    if (slot == kNoSlot) return false;
    listeners_[slot] = nullptr;
    --liveListeners_;
    // Trailing holes go at once; the others once they are the larger part.
    while (!listeners_.empty() && !listeners_.back()) listeners_.pop_back();
    // Compacts once holes dominate: with 3 live listeners, compaction runs when the list is longer
    // than 22.
    if (listeners_.size() > 2 * liveListeners_ + kIndexedListeners) {
        try {
            CompactListeners();
        } catch (const std::bad_alloc&) {
            listenerSlots_.Clear();  // searched until the next compaction
        }
    }
    ++listenerChanges_;
    Release();  // may end this node: nothing after it
    return true;
}

// Copies up to 32 listeners on the stack and more on the heap; if the heap copy fails, the pass is
// skipped for this node.
template <class Call>
void MutableExpressionNode::ForEachListener(Call call) {
    // A copy, so that listeners may come and go during the pass; one that went is not called
    // (it may no longer exist).
    constexpr size_t kInline = 32;
    IExpressionListener* inlineCopy[kInline];
    std::vector<IExpressionListener*> heapCopy;
    IExpressionListener** copy = inlineCopy;
    size_t count = listeners_.size();
    if (count > kInline) {
        try {
            heapCopy.assign(listeners_.begin(), listeners_.end());
        } catch (const std::bad_alloc&) {
            return;  // the pass is skipped for this node
        }
        copy = heapCopy.data();
    } else {
        std::copy(listeners_.begin(), listeners_.end(), copy);
    }
    // keep holds this node alive while listeners release their references during the pass.
    ExpressionNodePtr keep(this);
    uint32_t changes = listenerChanges_;
    for (size_t i = 0; i < count; ++i) {
        // Listeners are looked up again only after membership has changed, so an unchanged list
        // costs no lookups.
        if (!copy[i] || (listenerChanges_ != changes && FindListener(copy[i]) == kNoSlot)) continue;
        call(copy[i]);
    }
}

// A change made during a propagation is queued once and this call returns. Otherwise it runs its
// passes, then the queued nodes in order, including any queued while the queue drains. Without
// memory to queue it, the change is not propagated.
void MutableExpressionNode::PropagateChange() {
    if (g_propagating) {
        for (const ExpressionNodePtr& pending : g_pendingChanges)
            if (pending.get() == this) return;
        try {
            g_pendingChanges.emplace_back(this);
        } catch (const std::bad_alloc&) {
        }
        return;
    }
    g_propagating = true;
    RunPasses();
    while (!g_pendingChanges.empty()) {
        ExpressionNodePtr next = std::move(g_pendingChanges.front());
        g_pendingChanges.erase(g_pendingChanges.begin());
        // The cast relies on only PropagateChange queuing nodes, and it queues this
        // MutableExpressionNode.
        static_cast<MutableExpressionNode*>(next.get())->RunPasses();
    }
    g_propagating = false;
}

// Pass 1 marks every dependent Invalid before any recomputation, so a node read during pass 2
// recomputes itself through EnsureValid rather than returning a stale value. Pass 3 returns them
// all to Valid.
void MutableExpressionNode::RunPasses() {
    ExpressionNodePtr keep(this);
    ExpressionTraceIndent outer;
    {
        TraceExpression(this, u"BEGIN PASS 1: Invalidate all expressions that depend on this expression...");
        ExpressionTraceIndent indent;
        ForEachListener([](IExpressionListener* l) { l->OnExpressionMarkCachedValueInvalid(); });
    }
    TraceExpression(this, u"END PASS 1: Done invalidating.\r\n");
    {
        TraceExpression(this, u"BEGIN PASS 2: Recompute expressions that depend on this expression...");
        ExpressionTraceIndent indent;
        TraceExpression(this, u"Notifying dependent expressions that value changed...");
        ExpressionTraceIndent inner;
        ForEachListener([this](IExpressionListener* l) { l->OnExpressionValueChanged(this); });
    }
    TraceExpression(this, u"END PASS 2: Done recomputing.\r\n");
    {
        TraceExpression(this, u"BEGIN PASS 3: Revalidate all expressions that depend on this expression...");
        ExpressionTraceIndent indent;
        ForEachListener([](IExpressionListener* l) { l->OnExpressionMarkCachedValueValid(); });
    }
    TraceExpression(this, u"END PASS 3: Done Revalidating.\r\n");
}

// ---- ComputedExpressionNode ---------------------------------------------------------------------

void ComputedExpressionNode::OnExpressionMarkCachedValueInvalid() {
    // Only a Valid node passes the invalidation on, so in a diamond where A feeds B and C, which
    // both feed D, D is invalidated once.
    if (state_ != Valid) return;
    TraceExpression(this, u"Invalidated.", true);
    state_ = Invalid;
    ExpressionTraceIndent indent;
    ForEachListener([](IExpressionListener* l) { l->OnExpressionMarkCachedValueInvalid(); });
}

void ComputedExpressionNode::NotifyListenersOfChange() {
    ExpressionTraceIndent indent;
    ForEachListener([this](IExpressionListener* l) { l->OnExpressionValueChanged(this); });
}

// Invalid nodes recompute and notify only if the value changed. ChangedPending nodes, recomputed
// early by a read, notify now. Unchanged and ChangedNotified nodes ignore repeat calls from other
// inputs.
void ComputedExpressionNode::OnExpressionValueChanged(ExpressionNode*) {
    switch (state_) {
    case Valid:
        TraceExpression(this, u"! ERROR ! OnExpressionValueChanged() was called without calling "
                              u"OnExpressionMarkCachedValueInvalid() first.");
        return;
    case Invalid:
        TraceExpression(this, u"An input changed, recomputing value...");
        if (Recompute()) {
            state_ = ChangedNotified;
            TraceExpression(this, u"Value changed.");
            NotifyListenersOfChange();
        } else {
            state_ = Unchanged;
            TraceExpression(this, u"Value did not change.");
        }
        return;
    case Unchanged:
        TraceExpression(this, u"An input changed, but value has already been recomputed and did not change...");
        return;
    case ChangedPending:
        TraceExpression(this, u"An input changed, value has been recomputed, but dependent expressions have not yet "
                              u"been notified...");
        state_ = ChangedNotified;
        NotifyListenersOfChange();
        return;
    case ChangedNotified:
        TraceExpression(this, u"An input changed, but value has already been recomputed and dependent expressions "
                              u"notified...");
        return;
    }
}

// Any state other than Valid is reset, and the reset spreads; an already Valid node stops the
// spread.
void ComputedExpressionNode::OnExpressionMarkCachedValueValid() {
    if (state_ == Valid) return;
    state_ = Valid;
    TraceExpression(this, u"Revalidated.", true);
    ExpressionTraceIndent indent;
    ForEachListener([](IExpressionListener* l) { l->OnExpressionMarkCachedValueValid(); });
}

// Recomputes on a read during pass 2. Notification waits in ChangedPending until the next
// OnExpressionValueChanged call moves the node to ChangedNotified.
void ComputedExpressionNode::EnsureValid() {
    if (state_ != Invalid) return;
    TraceExpression(this, u"Cached value is invalid - recomputing...");
    if (Recompute()) {
        state_ = ChangedPending;
        TraceExpression(this, u"Value changed, deferring notifying dependent expressions until later.");
    } else {
        state_ = Unchanged;
        TraceExpression(this, u"Value did not change.");
    }
}

const ExpressionValue& ComputedExpressionNode::GetValue() {
    EnsureValid();
    return value_;
}

// The depth is one more than the deepest operand, so operands at depths 0 and 2 give 3. Each
// AddListener takes a reference on its operand.
void ComputedExpressionNode::ListenTo(const ExpressionNodePtr* operands, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        depth_ = std::max(depth_, operands[i]->GetDepth() + 1);
        operands[i]->AddListener(this);
    }
}

// Each removal drops that operand's reference and may delete the operand.
void ComputedExpressionNode::StopListeningTo(const ExpressionNodePtr* operands, size_t count) {
    for (size_t i = 0; i < count; ++i) operands[i]->RemoveListener(this);
}
