/*
 * Reads RTF bytes into an attributed string. A RunReader subclass edits the reader's current
 * format as each format control word arrives, and the reader collects the text as runs. Each run
 * carries the format in force for it. After a successful read, each run's format becomes an
 * attribute dictionary, using the font and colour tables the reader kept. The runs are then
 * appended in order. NSAttributedStringInitWithRTF wraps ReadRtfDocument: it drops the error
 * reason and adds the document-type dictionary.
 */
#include "host/mac/NSAttributedStringRTF.h"

#include <algorithm>

#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"
#include "host/rtf/RtfReader.h"

namespace {

// The size that a new format and \plain start from, in half-points: 24 is 12 points.
constexpr int kRtfDefaultHalfPoints = 24;

// The character format each run carries. Its defaulted equality compares every member.
struct RtfFormat {
    bool bold = false, italic = false, underline = false;
    int font = -1;  // the font table's number; -1 for none
    int halfPoints = kRtfDefaultHalfPoints;
    int colour = 0;  // the colour table's index; 0 is the automatic colour
    bool operator==(const RtfFormat&) const = default;
};

// Fonts and colours are looked up when the runs become attributes, once both tables are read.
class AttributedRtfReader : public rtf::RunReader<RtfFormat> {
public:
    // The size and depth limits come from the header's constants. '\n' and U+2028 are the two
    // break characters given to the reader, and reading starts from a default format.
    AttributedRtfReader()
        : RunReader(rtf::Limits{hostmac::kRtfMaxBytes, hostmac::kRtfMaxDepth}, rtf::Breaks{u'\n', u'\u2028'}, RtfFormat{}) {}

private:
    void FormatWord(std::string_view word, int n, bool on) override {
        RtfFormat& current = format();
        if (word == "b") current.bold = on;
        else if (word == "i") current.italic = on;
        else if (word == "ul") current.underline = on;
        else if (word == "ulnone") current.underline = false;
        else if (word == "plain") current = RtfFormat{};
        else if (word == "fs") {
            // A zero or negative size is ignored and the previous size stays. Larger sizes are
            // capped, so \fs5000 gives 3276 half-points (1638 points).
            if (n > 0) current.halfPoints = std::min(n, 3276);
        } else if (word == "f") current.font = n;
        else if (word == "cf") current.colour = n;
    }
};

// Copies the UTF-16 units as UniChar, which the cast treats as the same 16-bit layout as char16_t.
NSString* RtfString(const std::u16string& text) {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size());
}

// Turns a format into a new attribute dictionary; for example, 24 half-points becomes a 12.0-point
// font. The font family comes from the font table when the run's number is in it; otherwise
// Helvetica is used. Bold and then italic are applied to that font through the shared font
// manager.
NSDictionary* RtfAttributes(const AttributedRtfReader& reader, const RtfFormat& format) {
    const CGFloat size = format.halfPoints / 2.0;
    NSFont* font = nullptr;
    auto face = reader.fonts().find(format.font);
    if (face != reader.fonts().end()) font = NSFont::fontWithName(RtfString(face->second), size);
    // Also covers a family that the table names but fontWithName cannot make. The run still gets a
    // font at its size.
    if (!font) font = NSFont::fontWithName(NSString::stringWithUTF8String("Helvetica"), size);
    NSFontManager* manager = NSFontManager::sharedFontManager();
    if (format.bold) font = manager->convertFont(font, NSBoldFontMask);
    if (format.italic) font = manager->convertFont(font, NSItalicFontMask);
    NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
    attributes->setObject(font, NSFontAttributeName);
    const auto& colours = reader.colours();
    // Index 0 is the automatic colour, so it adds no foreground attribute. An index past the
    // table, or an empty slot, also adds none, and the text keeps its default colour. Components
    // go from 0..255 to 0..1, so 255 becomes 1.0.
    if (format.colour > 0 && static_cast<size_t>(format.colour) < colours.size() && colours[static_cast<size_t>(format.colour)]) {
        const rtf::Colour& c = *colours[static_cast<size_t>(format.colour)];
        attributes->setObject(NSColor::colorWithCalibratedRed(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0),
                              NSForegroundColorAttributeName);
    }
    if (format.underline) attributes->setObject(NSNumber::numberWithInt(NSUnderlineStyleSingle), NSUnderlineStyleAttributeName);
    return attributes;
}

}  // namespace

namespace hostmac {

// On a failed read this returns nullptr, never a partial string, and copies the reader's reason
// only when `error` is given. On success every run is appended in reading order.
NSAttributedString* ReadRtfDocument(std::string_view bytes, std::string* error) {
    AttributedRtfReader reader;
    if (!reader.Read(bytes)) {
        if (error) *error = reader.error();
        return nullptr;
    }
    // Made with `new` and not autoreleased, so the single reference passes to the caller.
    auto* text = new NSMutableAttributedString(NSString::string(), nullptr);
    for (const rtf::Run<RtfFormat>& run : reader.runs())
        text->appendAttributedString(NSAttributedString::Make(RtfString(run.text), RtfAttributes(reader, run.format)));
    return text;
}

}  // namespace hostmac

// The out dictionary is cleared first, so it is nil on every failure, null data included. Any
// failure reason from the reader is discarded here.
NSAttributedString* NSAttributedStringInitWithRTF(const NSData* data, NSDictionary** documentAttributes) {
    if (documentAttributes) *documentAttributes = nullptr;
    if (!data) return nullptr;
    NSAttributedString* text = hostmac::ReadRtfDocument(data->Bytes(), nullptr);
    // The document-type dictionary is made only when reading succeeded and the caller asked for
    // it.
    if (text && documentAttributes) {
        NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSString::stringWithUTF8String("NSRTF"), NSString::stringWithUTF8String("DocumentType"));
        *documentAttributes = attributes;
    }
    return text;
}
