/*
 * Turns the BulletFormat pattern into attributed bullets and hands them, with the layout
 * direction, to the list's view. The bullets and their widest width are kept in the layout cache,
 * so layoutPadding() and updateView() reuse them rather than building them again. The rows are
 * shifted right by the widest bullet plus 5.
 */
#include "sui/mac/lib/elements/SUIBulletedList.h"

#include <algorithm>
#include <string>

#include "host/mac/CFNumber.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/views/SUIBulletedListView.h"
#include "sxi/core/Trace.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

constexpr char16_t kBulletedListDefaultPattern[] = u"\u2022";

NSView* BulletedListMakeView(NSRect frame) { return new SUIBulletedListView(frame); }

}  // namespace

SUIDefaults* SUIBulletedList::elementDefaults() const {
    // Built once on the first call and shared by every list afterwards.
    static SUIDefaults* defaults = [] {
        SUIDefaults* made =
            SUIDefaults::defaultsWithValuesAndKeys({{kBulletedListDefaultPattern, u"BulletFormat"}, {u"LeftToRight", u"LayoutDirection"}});
        made->setName(u"BulletedList");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIBulletedList::viewClass() const { return &BulletedListMakeView; }

SUIBulletedListView* SUIBulletedList::listView() const { return dynamic_cast<SUIBulletedListView*>(outerContentView()); }

std::vector<std::u16string> SUIBulletedList::BulletTexts(const std::u16string& pattern, int rows) {
    std::vector<std::u16string> texts;
    // The i == 0 test makes at least one bullet even for zero or negative rows. Example: pattern
    // "#." with 3 rows gives "1.", "2.", "3."; pattern "•" stops after its first bullet.
    for (int i = 0; i == 0 || i < rows; ++i) {
        std::u16string text;
        for (size_t at = 0; at < pattern.size(); ++at) {
            if (pattern[at] != u'#') {
                text.push_back(pattern[at]);
            } else if (at + 1 < pattern.size() && pattern[at + 1] == u'#') {
                text.push_back(u'#');
                ++at;
            } else {
                std::string number = std::to_string(i + 1);
                text.append(number.begin(), number.end());
            }
        }
        texts.push_back(text);
        if (text == pattern) break;  // no number in it: one bullet serves every row
    }
    return texts;
}

std::u16string SUIBulletedList::Pattern() {
    std::u16string pattern = stringValueForProperty(u"BulletFormat");
    if (!pattern.empty()) return pattern;
    // The flag is per element, so each list logs its empty pattern at most once.
    if (!emptyPatternLogged_) {
        emptyPatternLogged_ = true;
        std::string line = "BulletedList " + SUIUtf8(elementId().c_str()) + ": an empty BulletFormat: the default bullet";
        Sxi::Trace(1, "%1", Sxi::String::FromUtf8(line.c_str()));
    }
    return kBulletedListDefaultPattern;
}

NSArray* SUIBulletedList::bullets() {
    if (auto* cached = SUIAs<NSArray>(cachedLayoutObject(CFSTR("CachedBullets")))) return cached;
    // The list's own font and colour; no paragraph style, so that a bullet starts where it is drawn.
    NSDictionary* text = SUITextAttributesOf(this);
    NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
    if (NSObject* font = text->objectForKey(NSFontAttributeName)) attributes->setObject(font, NSFontAttributeName);
    if (NSObject* colour = text->objectForKey(NSForegroundColorAttributeName))
        attributes->setObject(colour, NSForegroundColorAttributeName);
    NSMutableArray* bullets = NSMutableArray::array();
    // One bullet per child, as childCount() counts them.
    for (const std::u16string& bullet : BulletTexts(Pattern(), childCount()))
        bullets->addObject(NSAttributedString::Make(SUIMakeNSString(bullet), attributes));
    setCachedLayoutObject(bullets, CFSTR("CachedBullets"));
    return bullets;
}

CGFloat SUIBulletedList::maxBulletWidth() {
    if (auto* cached = SUIAs<NSNumber>(cachedLayoutObject(CFSTR("CachedMaxBulletWidth")))) return cached->doubleValue();
    CGFloat widest = 0;
    NSArray* all = bullets();
    for (NSUInteger i = 0; i < all->count(); ++i) {
        auto* bullet = dynamic_cast<NSAttributedString*>(static_cast<NSObject*>(all->objectAtIndex(i)));
        // An entry that is not an attributed string is reported and adds no width.
        if (!bullet) {
            SUI_ASSERT_FAILED(this, "lib/elements/SUIBulletedList", "false");
            continue;  // takes no width
        }
        // Stays 0 when there are no bullets. Example: widths 8 and 14 give 14, so layoutPadding()
        // returns a left padding of 19.
        widest = std::max(widest, SUIBulletedListView::sizeOfBullet(bullet).width);
    }
    setCachedLayoutObject(NSNumber::numberWithDouble(widest), CFSTR("CachedMaxBulletWidth"));
    return widest;
}

SUIBaseElement::Padding SUIBulletedList::layoutPadding() {
    Padding padding;
    padding.left = maxBulletWidth() + 5;
    return padding;
}

void SUIBulletedList::updateView(NSView* view) {
    // The panel's own update runs first. Only a SUIBulletedListView receives the direction and
    // bullets; any other view gets the panel's update alone.
    SUIVerticalPanel::updateView(view);
    if (auto* list = dynamic_cast<SUIBulletedListView*>(view)) {
        list->setLayoutDirection(intValueForProperty(u"LayoutDirection"));
        list->setBullets(bullets());
    }
}
