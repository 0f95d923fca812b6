#pragma once
// A top-level window of its own: frame, title, icons, system menu, optional menu bar, resize
// gripper, minimise, maximise and close rules, always-on-top and opacity; a first size from its
// content, a first position centred on the work area or restored from the registry; a modal or
// modeless run ending with a dialog result. SuiWindowProc is the window procedure of every
// framework window class that hosts a Window.
#include <array>
#include <cstdint>

#include "sui/win/core/IconHandle.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/WindowBase.h"

class Window : public WindowBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Window();
    ~Window() override;
    static Element* Create();

    // ---- Virtual operations of top-level windows ----
    // Asked only when the user asked to close; false keeps the window open.
    virtual bool QueryClose(int) { return true; }
    // Asked on every close after QueryClose; false keeps the window open.
    virtual bool OnClosing(int) { return true; }
    virtual bool QueryMinimize() { return true; }
    virtual bool QueryMaximize() { return true; }
    virtual void OnMenuChanged(HMENU) {}
    virtual void OnInitMenu(HMENU) {}
    virtual void OnInitMenuPopup(HMENU, int, bool) {}
    virtual void OnTimer(UINT_PTR) {}
    // May change the rectangle chosen for the first placement.
    virtual void AdjustInitialPosition(Rect&, const RECT&) {}

    // ---- Overrides ----
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void GetAccessibleName(SuiString& name) override { name = title_; }
    int GetAccessibleRole() override { return 18; }  // a dialog
    void OnHostWindowChanged() override;
    void UpdateLayout() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // ---- Running ----
    // Creates the window and, when modal, runs it to its end.
    void Create(HWND owner, bool modal, bool show);
    int RunModal(HWND owner);
    // Closes with 1, 2, 6 or 7 without asking; other values do nothing.
    void EndWithResult(int result);
    bool Close(int result, bool asked);
    int GetDialogResult() const { return dialogResult_; }
    int GetRunMode() const { return runMode_; }
    bool IsPositioned() const { return positioned_; }
    Size GetMinimumTrackSize() const { return minTrackSize_; }

    void Activate(bool asynchronous);
    void BringToForeground();
    bool IsMinimized();
    bool IsMaximized();
    void Restore();
    void RestoreIfMinimized();
    void Minimize();
    void Maximize();
    void RestoreIfMaximized();
    // The caption flies from the restored window to the taskbar's notification area (a visible
    // window) or back (a hidden one), when the system animates minimising; the window's state does
    // not change. Nothing for a minimised window or one without a handle.
    void AnimateToTray();
    void AnimateFromTray();
    // Whether a screen saver runs or a full-screen program is in front (a program asks before it
    // pops up).
    static bool IsScreenSaverOrFullScreenForeground();
    void SetTimer(UINT_PTR id, UINT milliseconds);
    void KillTimer(UINT_PTR id);

    // ---- Properties ----
    int SetCanResize(bool on);
    bool GetCanResize() const { return canResize_; }
    int SetCanMinimize(bool on) { return SetFrameFlag(canMinimize_, on); }
    bool GetCanMinimize() const { return canMinimize_; }
    int SetCanMaximize(bool on) { return SetFrameFlag(canMaximize_, on); }
    bool GetCanMaximize() const { return canMaximize_; }
    int SetCanClose(bool on) { return SetFrameFlag(canClose_, on); }
    bool GetCanClose() const { return canClose_; }
    int SetHasSystemMenu(bool on) { return SetFrameFlag(hasSystemMenu_, on); }
    bool GetHasSystemMenu() const { return hasSystemMenu_; }
    int SetHasResizeGripper(bool on);
    bool GetHasResizeGripper() const { return hasResizeGripper_; }
    int SetAlwaysOnTop(bool on);
    bool GetAlwaysOnTop() const { return alwaysOnTop_; }
    int SetTitleBarIconId(const WCHAR* id);
    const WCHAR* GetTitleBarIconId() const { return titleBarIconId_.c_str(); }
    int SetAltTabIconId(const WCHAR* id);
    const WCHAR* GetAltTabIconId() const { return altTabIconId_.c_str(); }
    int SetTitle(const WCHAR* title);
    // The title from a string resource in the framework's UI language; the title stays as it was
    // (kSuiResourceMissing) when there is no such string.
    int SetTitleFromResource(UINT id);
    const WCHAR* GetTitle() const { return title_.c_str(); }
    int SetMenuId(const WCHAR* id);
    const WCHAR* GetMenuId() const { return menuId_.c_str(); }
    int SetResizeGripperImageId(const WCHAR* id);
    const WCHAR* GetResizeGripperImageId() const { return gripperImageId_.c_str(); }
    int SetInitialPositionRegKey(const WCHAR* key) {
        positionKey_ = key;
        return kSuiOk;
    }
    const WCHAR* GetInitialPositionRegKey() const { return positionKey_.c_str(); }
    int SetTitleBarStyle(int32_t style);
    int32_t GetTitleBarStyle() const { return titleBarStyle_; }
    int SetPreferredWidth(Length width) {
        preferredWidth_ = width;
        return kSuiOk;
    }
    Length GetPreferredWidth() const { return preferredWidth_; }
    int SetPreferredHeight(Length height) {
        preferredHeight_ = height;
        return kSuiOk;
    }
    Length GetPreferredHeight() const { return preferredHeight_; }
    int SetOpacity(int32_t opacity);
    int32_t GetOpacity() const { return opacity_; }
    int SetWindowClassName(const WCHAR* name);

    // The gripper's rectangle in client coordinates; empty when the client area is too small.
    Rect GetGripperRect();

    // The record kept under InitialPositionRegKey: a marker and the restored rectangle.
    static constexpr uint32_t kPositionMarker = 12071976;
    using PositionRecord = std::array<uint8_t, 20>;
    static PositionRecord EncodePosition(const RECT& rect);
    // False for a record of another size or marker, an empty or inverted rectangle, or a coordinate
    // outside -32768..32767.
    static bool DecodePosition(const uint8_t* bytes, size_t size, RECT& rect);

private:
    friend LRESULT CALLBACK SuiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int SetFrameFlag(bool& field, bool on);
    void ApplyFrame();
    void ApplyAltTabIcon();
    void ApplyResizeFrame();
    void ApplyAlwaysOnTop();
    void ApplyMenu();
    void ApplyOpacity();
    bool RestorePosition(Rect& rect);
    void SavePosition();
    void RunModalLoop();
    void AnimateTray(bool toTray);
    ATOM ObtainWindowClass();
    bool GripperActive();

    bool canResize_ = false;
    bool canMinimize_ = true;
    bool canMaximize_ = true;
    bool canClose_ = true;
    bool hasSystemMenu_ = true;
    bool hasResizeGripper_ = false;
    bool alwaysOnTop_ = false;
    SuiString titleBarIconId_;
    SuiString altTabIconId_;
    IconHandle smallIcon_;
    IconHandle bigIcon_;
    SuiString title_;
    SuiString menuId_;
    SuiString gripperImageId_;
    SuiString windowClassName_;
    SuiString positionKey_;
    int32_t titleBarStyle_ = 1;
    Length preferredWidth_ = 0;
    Length preferredHeight_ = 0;
    int32_t opacity_ = 255;
    ImageReference gripperImage_;
    int dialogResult_ = 1;
    Size minTrackSize_;
    int runMode_ = 0;
    bool positioned_ = false;
    bool endModal_ = false;
};

LRESULT CALLBACK SuiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
