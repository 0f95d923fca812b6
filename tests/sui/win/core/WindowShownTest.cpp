// The window-shown hook: called once per native window, from the message loop, after the first
// layout pass has placed the content, never during a layout pass.
#include <gtest/gtest.h>

#include <vector>

#include "host/win/messages.h"
#include "sui/win/core/Window.h"
#include "tests/sui/win/core/WindowTestSupport.h"

namespace {

// Each call to the hook records three things: the content's width (-1 with no content), whether a
// native handle existed, and whether a layout was still pending.
class ShownWindow : public Window {
public:
    void OnWindowShown() override {
        Element* content = GetContent();
        contentWidths.push_back(content ? content->GetBounds().Width() : -1);
        sawHandle.push_back(GetHwnd() != nullptr);
        layoutPendingAtShow = IsLayoutPending();
    }
    std::vector<int> contentWidths;
    std::vector<bool> sawHandle;
    // Starts true, so the check that no layout was pending can pass only after the hook has really
    // run.
    bool layoutPendingAtShow = true;
};

// Dispatches queued messages until the queue is empty. The hook is observed to run only during
// such dispatching.
void WindowShownPump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

using WindowShownTest = suitest::WindowTest;

TEST_F(WindowShownTest, OnceAfterTheFirstLayoutAndAgainForANewNativeWindow) {
    ShownWindow window;
    WriteResource("Shown.sui", "<Window><Container Id=\"Body\"><Text Text=\"Hello\"/></Container></Window>");
    ASSERT_TRUE(window.LoadContentFromResource(u"Shown.sui"));
    window.SetProperty(u"PreferredWidth", u"@400");
    window.SetProperty(u"PreferredHeight", u"@300");
    window.Create(nullptr, false, true);
    ASSERT_NE(window.GetHwnd(), nullptr);
    EXPECT_TRUE(window.contentWidths.empty()) << "not before the message loop runs";
    WindowShownPump();
    ASSERT_EQ(window.contentWidths.size(), 1u);
    EXPECT_GT(window.contentWidths[0], 0) << "the content was arranged";
    EXPECT_TRUE(window.sawHandle[0]);
    EXPECT_FALSE(window.layoutPendingAtShow);

    // The extra layout pass runs during the pump, and the count staying at 1 shows the hook fires
    // once per native window.
    window.ScheduleLayout();
    WindowShownPump();
    EXPECT_EQ(window.contentWidths.size(), 1u) << "later layouts do not call it again";

    // WM_CLOSE destroys the native window and clears the handle. The next Create makes a new
    // native window, for which the hook fires again.
    SendMessageW(window.GetHwnd(), WM_CLOSE, 0, 0);
    ASSERT_EQ(window.GetHwnd(), nullptr);
    window.Create(nullptr, false, true);
    WindowShownPump();
    EXPECT_EQ(window.contentWidths.size(), 2u) << "a new native window is shown anew";
    SendMessageW(window.GetHwnd(), WM_CLOSE, 0, 0);
}

}  // namespace
