/*
 * Hands accessible objects between windows and their callers. A WM_GETOBJECT answer carries an
 * object as a positive cookie into a per-machine table that holds one reference until
 * ObjectFromLresult claims it, once; ReleaseUnclaimedAccessibleObjects drops those tied to a
 * window, and the table's destructor drops the rest. AccessibleObjectFromWindow runs on the
 * window's thread, sends WM_GETOBJECT with askedWindow set so cookies made meanwhile are tied to
 * that window, falls back to the standard object, and wraps the result with ForCaller for the
 * calling thread. AccessibleObjectFromPoint and AccessibleChildren build on it through hit tests
 * and child enumeration.
 */
#include "host/win/oleacc.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/oleacc.apartment.h"
#include "host/win/oleacc.standard.h"
#include "host/win/sync.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"

const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleWindow = {0x00000114, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

namespace hostwin {

namespace {

// The references LresultFromObject handed out, by cookie, per machine.
struct AccessibleResults {
    // Each entry owns one reference, taken by LresultFromObject's QueryInterface.
    struct Entry {
        IUnknown* object = nullptr;
        HWND window = nullptr;  // the window WM_GETOBJECT was asked of, when known
    };
    std::mutex mutex;
    std::map<LRESULT, Entry> entries;
    // Cookies count up from 1 and are never handed out twice, so a claimed cookie cannot name a
    // later object.
    LRESULT next = 1;

    ~AccessibleResults() {
        for (auto& [cookie, entry] : entries) entry.object->Release();
    }
};

AccessibleResults& Results() { return sim::Machine::Current().State<AccessibleResults>(); }

// The window the calling thread is asking for its object (references made meanwhile are its).
thread_local HWND askedWindow = nullptr;

// Cap on unclaimed entries; at this many, LresultFromObject answers E_OUTOFMEMORY.
constexpr LRESULT kMaxOutstanding = 0x10000;

}  // namespace

// References are gathered under the lock and released after it, so a Release that calls back into
// this table does not block on the held mutex.
void ReleaseUnclaimedAccessibleObjects(HWND window) {
    std::vector<IUnknown*> gone;
    {
        AccessibleResults& results = Results();
        std::lock_guard lock(results.mutex);
        for (auto it = results.entries.begin(); it != results.entries.end();) {
            if (it->second.window == window) {
                gone.push_back(it->second.object);
                it = results.entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (IUnknown* object : gone) object->Release();
}

size_t UnclaimedAccessibleObjects() {
    AccessibleResults& results = Results();
    std::lock_guard lock(results.mutex);
    return results.entries.size();
}

}  // namespace hostwin

using namespace hostwin;

// The cookie is positive so a WM_GETOBJECT answer tells it apart from a failing HRESULT, which is
// negative.
LRESULT LresultFromObject(REFIID riid, WPARAM, IUnknown* object) {
    if (!object) return E_INVALIDARG;
    if (auto code = InjectedCode("LresultFromObject")) return static_cast<HRESULT>(*code);
    void* face = nullptr;
    HRESULT hr = object->QueryInterface(riid, &face);
    if (FAILED(hr)) return hr;
    AccessibleResults& results = Results();
    std::lock_guard lock(results.mutex);
    if (static_cast<LRESULT>(results.entries.size()) >= kMaxOutstanding) {
        static_cast<IUnknown*>(face)->Release();
        return E_OUTOFMEMORY;
    }
    LRESULT cookie = results.next++;
    // askedWindow is null outside ObjectOnWindowThread's send, so such an entry is tied to no
    // window.
    results.entries[cookie] = {static_cast<IUnknown*>(face), askedWindow};
    return cookie;
}

HRESULT ObjectFromLresult(LRESULT result, REFIID riid, WPARAM, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // Zero and negative answers are not cookies, only failures or no object.
    if (result <= 0) return E_INVALIDARG;
    IUnknown* held = nullptr;
    {
        AccessibleResults& results = Results();
        std::lock_guard lock(results.mutex);
        auto it = results.entries.find(result);
        if (it == results.entries.end()) return E_INVALIDARG;
        held = it->second.object;
        // Erasing makes the claim single: a second call with the same cookie answers E_INVALIDARG.
        results.entries.erase(it);
    }
    HRESULT hr = held->QueryInterface(riid, object);
    // The caller's reference came from QueryInterface; the table's own is dropped here.
    held->Release();
    return hr;
}

namespace {

// Asks the window for its own object, else makes the standard one; on the window's thread.
HRESULT ObjectOnWindowThread(HWND window, DWORD objectId, IUnknown** object) {
    *object = nullptr;
    // Saved and restored so a nested WM_GETOBJECT for another window ties its cookies to that
    // window, then ours again.
    HWND previous = askedWindow;
    askedWindow = window;
    LRESULT answer = SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<LONG>(objectId)));
    askedWindow = previous;
    if (answer > 0) return ObjectFromLresult(answer, IID_IUnknown, 0, reinterpret_cast<void**>(object));
    // A negative answer within 32 bits is a failing HRESULT and passes on; zero, or anything else,
    // falls back to the standard object.
    if (answer < 0 && answer >= static_cast<LRESULT>(INT32_MIN)) return static_cast<HRESULT>(answer);
    return CreateStdAccessibleObject(window, static_cast<LONG>(objectId), IID_IUnknown, reinterpret_cast<void**>(object));
}

// Hands an object made on the window's thread to the caller as the interface it asked for.
HRESULT HandOver(IUnknown* made, HWND window, DWORD caller, REFIID riid, void** object) {
    // ForCaller takes over made's reference; null when it is not an IAccessible.
    IAccessible* usable = ForCaller(made, window, caller);
    if (!usable) return E_NOINTERFACE;
    HRESULT hr = usable->QueryInterface(riid, object);
    usable->Release();
    return hr;
}

}  // namespace

HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // A handle that is not a window has no thread and ends here.
    if (!thread) return E_INVALIDARG;
    DWORD caller = GetCurrentThreadId();
    // The lambda writes `object` on the window's thread while this thread waits in
    // RunOnWindowThread.
    return RunOnWindowThread(thread, window, [&]() -> HRESULT {
        IUnknown* made = nullptr;
        HRESULT hr = ObjectOnWindowThread(window, objectId, &made);
        // A success with no object still counts as a failure.
        if (FAILED(hr) || !made) return FAILED(hr) ? hr : E_FAIL;
        return HandOver(made, window, caller, riid, object);
    });
}

HRESULT CreateStdAccessibleObject(HWND window, LONG objectId, REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (auto code = InjectedCode("CreateStdAccessibleObject")) return static_cast<HRESULT>(*code);
    // Only the client and window objects have a standard form.
    if (!IsWindow(window) || (objectId != OBJID_CLIENT && objectId != OBJID_WINDOW)) return E_INVALIDARG;
    IUnknown* made = NewStandardAccessible(window, objectId);
    if (!made) return E_OUTOFMEMORY;
    HRESULT hr = made->QueryInterface(riid, object);
    // The object's own reference is dropped; the caller keeps the one QueryInterface added.
    made->Release();
    return hr;
}

HRESULT AccessibleObjectFromPoint(POINT point, IAccessible** object, VARIANT* child) {
    if (!object || !child) return E_INVALIDARG;
    *object = nullptr;
    VariantInit(child);
    // The descent starts at the client object of the window under the point.
    HWND window = WindowFromPoint(point);
    if (!window) return E_FAIL;
    IAccessible* current = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&current));
    if (FAILED(hr)) return hr;
    // Down through the objects the hit tests name, to a simple child or the object itself.
    for (int depth = 0; depth < 64; ++depth) {
        VARIANT hit;
        VariantInit(&hit);
        hr = current->accHitTest(point.x, point.y, &hit);
        if (hr == S_OK && hit.vt == VT_DISPATCH && hit.pdispVal) {
            IAccessible* deeper = nullptr;
            HRESULT qi = hit.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&deeper));
            VariantClear(&hit);
            // An object that names itself as the hit ends the descent there.
            if (FAILED(qi) || deeper == current) {
                if (deeper) deeper->Release();
                break;
            }
            current->Release();
            current = deeper;
            continue;
        }
        // A simple child id becomes its own object when get_accChild gives one; otherwise the
        // current object is answered with that id, and the VT_I4 needs no clearing.
        if (hr == S_OK && hit.vt == VT_I4 && hit.lVal != CHILDID_SELF) {
            IDispatch* childObject = nullptr;
            if (current->get_accChild(hit, &childObject) == S_OK && childObject) {
                IAccessible* deeper = nullptr;
                HRESULT qi = childObject->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&deeper));
                childObject->Release();
                if (SUCCEEDED(qi)) {
                    current->Release();
                    current = deeper;
                    continue;
                }
            }
            *object = current;
            *child = hit;
            return S_OK;
        }
        // Any other answer (S_FALSE, empty, CHILDID_SELF or a failure) ends at the current object.
        VariantClear(&hit);
        break;
    }
    *object = current;
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
}

HRESULT AccessibleChildren(IAccessible* container, LONG start, LONG count, VARIANT* children, LONG* obtained) {
    if (!container || !children || !obtained || start < 0 || count < 0) return E_INVALIDARG;
    *obtained = 0;
    // Every slot is cleared first, so those left unfilled stay empty whatever path returns.
    for (LONG i = 0; i < count; ++i) VariantInit(&children[i]);
    if (count == 0) return S_OK;
    IEnumVARIANT* enumerator = nullptr;
    ULONG got = 0;
    if (SUCCEEDED(container->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&enumerator)))) {
        HRESULT hr = enumerator->Reset();
        if (SUCCEEDED(hr) && start > 0) hr = enumerator->Skip(static_cast<ULONG>(start));
        // Next runs only after an S_OK from Reset or Skip; another success code leaves got at 0
        // and the call answers S_FALSE with nothing obtained.
        if (hr == S_OK) hr = enumerator->Next(static_cast<ULONG>(count), children, &got);
        enumerator->Release();
        if (FAILED(hr)) return hr;
    } else {
        // Without an enumerator the children are the ids 1 to the child count.
        LONG total = 0;
        HRESULT hr = container->get_accChildCount(&total);
        if (FAILED(hr)) return hr;
        // For example, start 2, a child count of 5 and count 2 give ids 3 and 4, got 2, and S_OK.
        for (LONG id = start + 1; id <= total && static_cast<LONG>(got) < count; ++id, ++got) {
            children[got].vt = VT_I4;
            children[got].lVal = id;
        }
    }
    // Children with objects of their own are handed over as those objects.
    for (ULONG i = 0; i < got; ++i) {
        if (children[i].vt != VT_I4) continue;
        IDispatch* object = nullptr;
        // Only VT_I4 entries are asked; a VT_DISPATCH from the enumerator is kept as it came.
        if (container->get_accChild(children[i], &object) == S_OK && object) {
            children[i].vt = VT_DISPATCH;
            children[i].pdispVal = object;
        }
    }
    *obtained = static_cast<LONG>(got);
    // Fewer children than asked for answers S_FALSE, with obtained saying how many were filled.
    return static_cast<LONG>(got) == count ? S_OK : S_FALSE;
}
