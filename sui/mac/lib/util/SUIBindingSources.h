#pragma once
// The change count of what bindings read: every value a binding's name can resolve to (a value an
// element provides, a host's global value) and everything that decides where a name resolves (an
// element's parent, its host) counts a change here when it changes, and so does the clock that
// CurrentIso8601DateTime follows. A binding evaluated at count N whose names have not changed since
// evaluates to the same text, so a layout pass need not evaluate it again to learn that nothing
// changed.
//
// Counts only grow. A name's count is the count at its last change; AllChanged stands for a change
// of every name. A host whose values change without a count here keeps its trees' bindings
// evaluated at every read and every pass (SUIHost::countsBindingValueChanges).
#include <atomic>
#include <cstdint>

namespace SUIBindingSources {

using Count = uint64_t;

// The count now: a binding evaluated after reading it has seen every change counted up to it.
Count Now();
// The count of a name's last change (0: never), kept for the process: a binding keeps it from its
// first evaluation on and reads it without a lookup.
const std::atomic<Count>* CellOf(const char16_t* name);
// The value of a name changed somewhere (a different value, or one added or removed).
void NameChanged(const char16_t* name);
// Where names resolve changed (an element moved to another parent, a tree took another host), or a
// value that no name stands for (the clock).
void AllChanged();
// The count of the last AllChanged.
Count AllChangedAt();

}  // namespace SUIBindingSources
