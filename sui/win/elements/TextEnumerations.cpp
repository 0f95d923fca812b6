/*
 * Binds each text or layout enumeration to one parse and one format function over the same name
 * table from EnumTables. The two templates take the table by reference, so its row count comes
 * from the array itself.
 */
#include "sui/win/elements/TextEnumerations.h"

#include <iterator>

#include "sui/core/EnumTables.h"

namespace {

// Table is a reference to an array, so std::size reads its row count at compile time, and no
// separate length constant can fall out of step with it.
template <const auto& Table>
int32_t Parse(const WCHAR* text, bool& ok) {
    return ParseEnum(text, Table, std::size(Table), &ok);
}

template <const auto& Table>
const WCHAR* Format(int32_t value) {
    return FormatEnum(value, Table, std::size(Table));
}

}  // namespace

// Each Parse and Format pair names the same table, so a name added to a table serves both
// directions.
int32_t ParseFontWeight(const WCHAR* text, bool& ok) { return Parse<kFontWeightNames>(text, ok); }
const WCHAR* FormatFontWeight(int32_t weight) { return Format<kFontWeightNames>(weight); }
int32_t ParseTextClipping(const WCHAR* text, bool& ok) { return Parse<kTextClippingNames>(text, ok); }
const WCHAR* FormatTextClipping(int32_t clipping) { return Format<kTextClippingNames>(clipping); }
int32_t ParseHorizontalAlignment(const WCHAR* text, bool& ok) { return Parse<kHorizontalAlignmentNames>(text, ok); }
const WCHAR* FormatHorizontalAlignment(int32_t alignment) { return Format<kHorizontalAlignmentNames>(alignment); }
int32_t ParseVerticalAlignment(const WCHAR* text, bool& ok) { return Parse<kVerticalAlignmentNames>(text, ok); }
const WCHAR* FormatVerticalAlignment(int32_t alignment) { return Format<kVerticalAlignmentNames>(alignment); }
int32_t ParseScrollBars(const WCHAR* text, bool& ok) { return Parse<kScrollBarsNames>(text, ok); }
const WCHAR* FormatScrollBars(int32_t scrollBars) { return Format<kScrollBarsNames>(scrollBars); }
