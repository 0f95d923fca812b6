/*
 * Joins OLE drag and drop to a window through one reference-counted object that acts both as drop
 * source and as drop target. As a source, RunDragDrop records the buttons that started the drag
 * and runs the modal DoDragDrop loop. QueryContinueDrag then drops once none of those buttons is
 * still held. As a target, DragEnter keeps the data object and DragOver hands it to the window's
 * DragOverAt. DragLeave or Drop ends the drag and releases that data object. Every effect returned
 * is masked by the effects the caller allowed.
 */
#include "sui/win/core/DragDropProxy.h"

#include <new>

#include "sui/win/core/WindowBase.h"

DragDropProxy* DragDropProxy::Create() { return new (std::nothrow) DragDropProxy; }

DragDropProxy::~DragDropProxy() {
    // A drag that is still entered when the proxy dies gives up its data object here.
    if (held_) held_->Release();
}

HRESULT DragDropProxy::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // IUnknown and IDropSource return the same pointer, so both faces report one COM identity.
    if (IsEqualIID(riid, IID_IDropSource) || IsEqualIID(riid, IID_IUnknown))
        *object = static_cast<IDropSource*>(this);
    else if (IsEqualIID(riid, IID_IDropTarget))
        *object = static_cast<IDropTarget*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG DragDropProxy::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// ---- Source -----------------------------------------------------------------------------------

HRESULT DragDropProxy::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
    if (escapePressed) return DRAGDROP_S_CANCEL;
    // The drag continues while any of the buttons that started it is down; a drag begun with the
    // left button drops once that button is released.
    return (MouseButtonsFromKeyState(keyState).mask & sourceButtons_) != 0 ? S_OK : DRAGDROP_S_DROP;
}

HRESULT DragDropProxy::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

DWORD DragDropProxy::RunDragDrop(IUnknown* data, MouseButtons buttons, DWORD allowedEffects) {
    // A nonzero sourceButtons_ means a drag of this proxy is already running, so nested drags are
    // refused.
    if (!data || sourceButtons_ != 0 || buttons.mask == 0) return DROPEFFECT_NONE;
    void* object = nullptr;
    if (data->QueryInterface(IID_IDataObject, &object) != S_OK || !object) return DROPEFFECT_NONE;
    auto* dataObject = static_cast<IDataObject*>(object);
    // The extra reference keeps the proxy alive through the modal loop even if the window lets go
    // of it meanwhile; it is dropped again after the loop.
    AddRef();
    sourceButtons_ = buttons.mask;
    DWORD effect = DROPEFFECT_NONE;
    // A cancel or any failure counts as no effect; only an actual drop keeps the effect that
    // DoDragDrop reported.
    if (::DoDragDrop(dataObject, SourceFace(), allowedEffects, &effect) != DRAGDROP_S_DROP) effect = DROPEFFECT_NONE;
    sourceButtons_ = 0;
    dataObject->Release();
    Release();
    return effect & allowedEffects;
}

// ---- Target -----------------------------------------------------------------------------------

WindowBase* DragDropProxy::LiveWindow() const { return window_ && window_->GetHwnd() ? window_ : nullptr; }

HRESULT DragDropProxy::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    // Any data object still held from an earlier enter is released before the new one replaces it.
    if (held_) held_->Release();
    held_ = data;
    if (held_) held_->AddRef();
    // The first answer is computed exactly as for a move, through DragOver.
    return DragOver(keyState, point, effect);
}

HRESULT DragDropProxy::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    // What comes in is what the source allows; no answer may go beyond it.
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    WindowBase* window = LiveWindow();
    // Without held data, a window that still has its handle, or any allowed effect, the answer
    // stays DROPEFFECT_NONE.
    if (!held_ || !window || allowed == DROPEFFECT_NONE) return S_OK;
    const DWORD answer = window->DragOverAt(held_, allowed, MouseButtonsFromKeyState(keyState),
                                            ModifiersFromKeyState(keyState), POINT{point.x, point.y});
    *effect = answer & allowed;
    return S_OK;
}

HRESULT DragDropProxy::DragLeave() {
    if (held_) {
        // The window is told the drag left only if it still has its handle; the data object is
        // released either way.
        if (WindowBase* window = LiveWindow()) window->DragLeaveAll();
        held_->Release();
        held_ = nullptr;
    }
    return S_OK;
}

HRESULT DragDropProxy::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    const DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    WindowBase* window = LiveWindow();
    // Drop uses the data object passed in, not the one held since DragEnter; the held one is
    // released below in every case.
    if (data && window && allowed != DROPEFFECT_NONE) {
        const DWORD answer = window->DropAt(data, MouseButtonsFromKeyState(keyState), ModifiersFromKeyState(keyState),
                                            allowed, POINT{point.x, point.y});
        *effect = answer & allowed;
    }
    if (held_) held_->Release();
    held_ = nullptr;
    return S_OK;
}
