/*
 * Maps font requests onto a small set of face files and derives new faces by weight and slant. A
 * font keeps a family name, a kind (sans, serif or mono), a weight, an italic flag and a size.
 * fontWithName accepts only families KindOfFamily knows, while the system fonts are Lucida Grande
 * of the sans kind. FaceFile turns kind, weight and slant into a path in the display's font
 * folder, and fontName and the metrics build on that path. NSFontManager steps through the weights
 * WeightsOf lists and sets traits, making a new autoreleased font only when something changes.
 */
#include "host/mac/NSFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <vector>

#include "host/mac/TextFaces.h"
#include "host/mac/world.h"
#include "host/raster/Font.h"
#include "host/sim/Display.h"

namespace {

// The weights each DejaVu family has faces for.
std::vector<int> WeightsOf(NSFont::Kind kind) {
    // The lists are sorted ascending, as the binary searches in convertWeight require.
    return kind == NSFont::Kind::Sans ? std::vector<int>{3, 5, 9} : std::vector<int>{5, 9};
}

// The kind of a family the machine has, by name; false for a name it has no face for.
bool KindOfFamily(const std::string& name, NSFont::Kind& kind) {
    // Matching ignores case: the whole name is upper-cased and compared, so "helvetica" matches
    // but "Helvetica Bold" does not.
    std::string upper;
    for (char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    static const char* const kMono[] = {"MONACO", "MENLO", "COURIER", "COURIER NEW", "ANDALE MONO", "DEJAVU SANS MONO"};
    static const char* const kSerif[] = {"TIMES", "TIMES NEW ROMAN", "GEORGIA", "PALATINO", "BASKERVILLE", "DEJAVU SERIF"};
    static const char* const kSans[] = {"LUCIDA GRANDE", "HELVETICA", "HELVETICA NEUE", "GENEVA", "ARIAL",
                                        "VERDANA", "TAHOMA", "TREBUCHET MS", "SEGOE UI", "DEJAVU SANS"};
    for (const char* family : kMono)
        if (upper == family) return kind = NSFont::Kind::Mono, true;
    for (const char* family : kSerif)
        if (upper == family) return kind = NSFont::Kind::Serif, true;
    for (const char* family : kSans)
        if (upper == family) return kind = NSFont::Kind::Sans, true;
    return false;
}

// A zero or negative size falls back to systemFontSize.
CGFloat SizeOr13(CGFloat size) { return size > 0 ? size : NSFont::systemFontSize(); }

// Make answers a new reference, and the public factories pass it through here so callers own none.
NSFont* NSFontAutoreleased(NSFont* font) { return static_cast<NSFont*>(font->autorelease()); }

}  // namespace

NSFont* NSFont::Make(std::string family, Kind kind, int weight, bool italic, CGFloat size) {
    return new NSFont(std::move(family), kind, weight, italic, size);
}

NSFont* NSFont::fontWithName(const NSString* name, CGFloat size) {
    if (!name) return nullptr;
    std::string family = hostmac::Utf8(name);
    Kind kind;
    bool bold = false;
    // A face name asks for its family's bold face ("Helvetica-Bold").
    size_t dash = family.find('-');
    // Only the text after the first dash decides. "Helvetica-Bold" gives Helvetica at weight 9,
    // while "Helvetica-Oblique" drops the suffix and stays at weight 5, upright.
    if (dash != std::string::npos) {
        bold = family.substr(dash + 1) == "Bold";
        family.erase(dash);
    }
    // An unknown family answers nil.
    if (!KindOfFamily(family, kind)) return nullptr;
    return NSFontAutoreleased(Make(family, kind, bold ? 9 : 5, false, SizeOr13(size)));
}

NSFont* NSFont::systemFontOfSize(CGFloat size) { return NSFontAutoreleased(Make("Lucida Grande", Kind::Sans, 5, false, SizeOr13(size))); }
NSFont* NSFont::boldSystemFontOfSize(CGFloat size) {
    return NSFontAutoreleased(Make("Lucida Grande", Kind::Sans, 9, false, SizeOr13(size)));
}

std::string NSFont::FaceFile() const {
    const char* base = kind_ == Kind::Mono ? "DejaVuSansMono" : kind_ == Kind::Serif ? "DejaVuSerif" : "DejaVuSans";
    const char* slant = kind_ == Kind::Serif ? "Italic" : "Oblique";
    std::string file = base;
    // A weight of 3 or less picks the extra-light face and ignores italic. Otherwise bold and
    // italic append Bold and then Italic or Oblique: a mono font at weight 9, italic, gives
    // DejaVuSansMono-BoldOblique, and an upright font at weight 5 gets no suffix.
    if (weight_ <= 3) file += "-ExtraLight";
    else if (weight_ >= 9 || italic_) file += std::string("-") + (weight_ >= 9 ? "Bold" : "") + (italic_ ? slant : "");
    std::string folder = hostmac::CurrentMachine().State<sim::Display>().Settings().fontFolder;
    return folder + "/" + file + ".ttf";
}

NSString* NSFont::fontName() const {
    std::string file = FaceFile();
    // Strips the folder and the four-character .ttf ending, leaving names such as
    // DejaVuSerif-Bold.
    file = file.substr(file.rfind('/') + 1);
    return hostmac::AutoreleasedString(file.substr(0, file.size() - 4));
}

NSString* NSFont::familyName() const { return hostmac::AutoreleasedString(family_); }

namespace {

// The face's metrics at the point size (one pixel per point), null when the face cannot be read.
std::shared_ptr<raster::Font> OpenFace(const NSFont& font) { return hostmac::TextFace(&font); }

}  // namespace

CGFloat NSFont::ascender() const {
    auto face = OpenFace(*this);
    // Without a readable face the metrics are estimated from the size and rounded: at 13 points
    // the ascender is 10 and the descender -3.
    return face ? face->Metrics().ascent : std::round(size_ * 0.8);
}

CGFloat NSFont::descender() const {
    auto face = OpenFace(*this);
    return -(face ? face->Metrics().descent : std::round(size_ * 0.2));
}

bool NSFont::isEqual(const NSObject* other) const {
    auto* font = dynamic_cast<const NSFont*>(other);
    // Equality covers every stored attribute; hash mixes the same ones except kind, so equal fonts
    // hash alike.
    return font && font->kind_ == kind_ && font->weight_ == weight_ && font->italic_ == italic_ && font->size_ == size_ &&
           font->family_ == family_;
}

CFHashCode NSFont::hash() const {
    return static_cast<CFHashCode>(std::hash<std::string>()(family_) ^ (static_cast<size_t>(weight_) << 4) ^
                                   (italic_ ? 1u : 0u) ^ std::hash<double>()(size_));
}

NSFontManager* NSFontManager::sharedFontManager() {
    static NSFontManager* manager = new NSFontManager;
    return manager;
}

// A nil font answers weight 0 here and no traits below.
int NSFontManager::weightOfFont(const NSFont* font) const { return font ? font->Weight() : 0; }

NSUInteger NSFontManager::traitsOfFont(const NSFont* font) const {
    if (!font) return 0;
    return (font->Italic() ? NSItalicFontMask : 0) | (font->Weight() >= 9 ? NSBoldFontMask : 0);
}

NSFont* NSFontManager::convertWeight(bool upFlag, NSFont* font) const {
    if (!font) return nullptr;
    std::vector<int> weights = WeightsOf(font->FaceKind());
    int next = font->Weight();
    if (upFlag) {
        // Up moves to the next listed weight above the current one, down to the last listed weight
        // below it. A sans font at 5 goes up to 9 or down to 3, and a serif at 9 cannot go up. An
        // unlisted weight such as 7 in sans moves up to 9 or down to 5.
        auto it = std::upper_bound(weights.begin(), weights.end(), font->Weight());
        if (it != weights.end()) next = *it;
    } else {
        auto it = std::lower_bound(weights.begin(), weights.end(), font->Weight());
        if (it != weights.begin()) next = *(it - 1);
    }
    // When the weight cannot move, the same font comes back rather than a new one.
    if (next == font->Weight()) return font;
    return NSFontAutoreleased(NSFont::Make(hostmac::Utf8(font->familyName()), font->FaceKind(), next, font->Italic(),
                                     font->pointSize()));
}

NSFont* NSFontManager::convertFont(NSFont* font, NSUInteger trait) const {
    if (!font) return nullptr;
    bool italic = font->Italic();
    int weight = font->Weight();
    // Unitalic is checked after italic, so a trait holding both masks leaves the font upright;
    // bold sets weight 9, and nothing here lightens a font.
    if (trait & NSItalicFontMask) italic = true;
    if (trait & NSUnitalicFontMask) italic = false;
    if (trait & NSBoldFontMask) weight = 9;
    // When nothing changed, the same font comes back.
    if (italic == font->Italic() && weight == font->Weight()) return font;
    return NSFontAutoreleased(NSFont::Make(hostmac::Utf8(font->familyName()), font->FaceKind(), weight, italic, font->pointSize()));
}
