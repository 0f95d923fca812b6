#pragma once
// A framework singleton list that owns its items: made on first use; when the framework shuts down
// every item is deleted in index order (each taken out of the list before it is deleted, so an item
// that looks at the list while it goes sees only the items after it), the array is freed and the
// singleton's storage is zeroed. Null without a running framework or without memory.
#include <new>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/PtrArray.h"

template <class T>
PtrArray* ObtainOwnedList(PtrArray*& slot) {
    if (slot) return slot;
    auto* made = new (std::nothrow) PtrArray;
    if (!made) return nullptr;
    auto destroy = [](void* where) {
        PtrArray*& kept = *static_cast<PtrArray**>(where);
        if (!kept) return;
        while (kept->GetCount() > 0) delete static_cast<T*>(kept->RemoveAt(0));
        delete kept;
        kept = nullptr;
    };
    if (!SuiAddShutdownCallback(destroy, &slot)) {
        delete made;
        return nullptr;
    }
    return slot = made;
}
