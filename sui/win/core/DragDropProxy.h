#pragma once
// A window's part in OLE drag and drop: one object with two faces, the drop target registered for
// the window and the drop source of the drags its elements start. Target calls become the window's
// own drag operations (DragOverAt, DragLeaveAll, DropAt); every answer is limited to the effects
// the source allows. Used on the UI thread only, so its count is plain.
#include "host/win/ole.dragdrop.h"
#include "sui/win/core/Element.h"

class WindowBase;

class DragDropProxy : public IDropSource, public IDropTarget {
public:
    // A new proxy with no references: the window takes the first. Null when memory runs out.
    static DragDropProxy* Create();

    // IUnknown, shared by both faces.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    // The drop source face.
    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;

    // The drop target face. `effect` comes in as the effects the source allows and goes out as the
    // answer, limited to them.
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

    // Binds the proxy to its window (null unbinds: later target calls answer no effect).
    void SetWindow(WindowBase* window) { window_ = window; }
    IDropTarget* TargetFace() { return this; }
    IDropSource* SourceFace() { return this; }
    // Runs one drag of the window's (OLE's modal loop); the resulting effect. None at once without
    // data or buttons, or while a drag of this proxy runs.
    DWORD RunDragDrop(IUnknown* data, MouseButtons buttons, DWORD allowedEffects);
    bool IsDragging() const { return sourceButtons_ != 0; }

private:
    DragDropProxy() = default;
    ~DragDropProxy() override;
    // The window, while it still has its handle.
    WindowBase* LiveWindow() const;

    ULONG references_ = 0;
    WindowBase* window_ = nullptr;
    int sourceButtons_ = 0;
    IDataObject* held_ = nullptr;  // from DragEnter until DragLeave or Drop
};
