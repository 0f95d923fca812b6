#pragma once
// "BulletedList": a vertical panel that draws a bullet or a number beside each row
// (SUIBulletedListView). BulletFormat is the bullet's pattern: "#" stands for the row's number
// (from 1), "##" for a "#" itself; a pattern without "#" gives one bullet for every row. Bullets
// carry the list's font and text colour. The rows stand right of a column as wide as the widest
// bullet plus 5 (left of it, mirrored, under right-to-left layout). An empty BulletFormat is read
// as the default bullet and logged once.
#include "host/mac/CFArray.h"
#include "sui/mac/lib/elements/SUIPanel.h"

class SUIBulletedListView;

class SUIBulletedList : public SUIVerticalPanel {
public:
    const char16_t* elementName() const override { return u"BulletedList"; }
    SUIDefaults* elementDefaults() const override;
    ViewFactory viewClass() const override;
    // The attributed bullets, one per row (collapsed rows count) or one for all; kept in the
    // layout cache ("CachedBullets") during a layout run.
    NSArray* bullets();
    // The widest bullet ("CachedMaxBulletWidth").
    CGFloat maxBulletWidth();
    Padding layoutPadding() override;
    void updateView(NSView* view) override;
    SUIBulletedListView* listView() const;

    // The texts of a pattern's bullets for `rows` rows (at least one bullet, even for no row).
    static std::vector<std::u16string> BulletTexts(const std::u16string& pattern, int rows);

private:
    std::u16string Pattern();
    bool emptyPatternLogged_ = false;
};
