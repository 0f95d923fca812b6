#pragma once
// The page of panels both faces' layout benchmarks load (scripts/bench sui-mac-layout): a column
// of 25 rows of 20 blocks (500 blocks, 526 panels with their rows and the column) in 800 x 600
// pixels, every block with a background and a border, every third one with rounded corners. The
// same markup reads in both faces (lengths in pixels, "@N"); the Windows face wraps it in its
// Window element.
#include <string>

namespace suibench {

constexpr int kPanelPageRows = 25, kPanelPageColumns = 20;

inline std::string PanelPageMarkup() {
    std::string page =
        "<VerticalPanel MinWidth=\"@800\" MinHeight=\"@600\" BackgroundColor=\"#F4F2EC\" PaddingBetweenChildren=\"@2\">\n";
    for (int r = 0; r < kPanelPageRows; ++r) {
        page += "  <HorizontalPanel PaddingBetweenChildren=\"@2\" BorderColor=\"#203080\">";
        for (int c = 0; c < kPanelPageColumns; ++c) {
            page += "<OverlapPanel MinWidth=\"@36\" MinHeight=\"@20\" BackgroundColor=\"";
            page += (r + c) % 2 ? "#C03030" : "#40A040";
            page += "\" BorderColor=\"#202020\"";
            if (c % 3 == 0) page += " RoundedCorners=\"true\"";
            page += "/>";
        }
        page += "</HorizontalPanel>\n";
    }
    return page + "</VerticalPanel>\n";
}

}  // namespace suibench
