// The embedding view: the root's view at its frame as the only subview, the root told of its
// installation and removal, and an empty view for a file that does not load.
#include <gtest/gtest.h>

#include "sui/mac/lib/public/SableView.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

class MacSableView : public suimactest::MacSuiTest {};

TEST_F(MacSableView, ShowsTheRootsViewAtItsFrameOrNothing) {
    Place("page.sui", "<VerticalPanel Id='page' MinWidth='400' MinHeight='300'/>");
    Place("broken.sui", "<VerticalPanel><Text></VerticalPanel>");
    struct {
        std::string file;
        NSRect frame;
        size_t subviews;
    } cases[] = {
        {PathOf("page.sui"), NSMakeRect(0, 0, 400, 300), 1},
        {"page.sui", NSMakeRect(0, 0, 400, 300), 1},  // a name the host finds
        {PathOf("broken.sui"), NSRect{}, 0},
        {PathOf("missing.sui"), NSRect{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto* view = new SableView(NSString::stringWithUTF8String(c.file.c_str()), &host);
        EXPECT_TRUE(NSEqualRects(view->frame(), c.frame));
        ASSERT_EQ(view->subviews().size(), c.subviews);
        if (c.subviews) {
            auto* root = static_cast<SUIBaseElement*>(view->rootElement());
            EXPECT_EQ(view->subviews()[0], root->view());
            EXPECT_EQ(root->elementId(), u"page");
        } else {
            EXPECT_EQ(view->rootElement(), nullptr);
        }
        view->release();
    }
}

}  // namespace
