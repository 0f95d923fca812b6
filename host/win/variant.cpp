/*
 * Implements BSTR texts as heap blocks with a 32-bit byte count before the text, VARIANT setup and
 * clearing, and conversions between floats and text. SysAllocStringLen builds the block and
 * returns a pointer past the count, and SysFreeString and SysStringLen step back from that
 * pointer, so any BSTR they take must come from these allocators. Both conversions look up the
 * locale's separators in the NLS table and leave the numeric work to strtod or snprintf.
 */
#include "host/win/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "host/win/nls.table.h"
#include "host/win/oleacc.h"
#include "host/win/wide.h"

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Room for the count, length units and a closing NUL. The count records the bytes of the text
    // alone, without the NUL.
    auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    uint32_t bytes = length * sizeof(OLECHAR);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* units = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    // A null text gives zeroed units of the asked length.
    if (text) std::memcpy(units, text, length * sizeof(OLECHAR));
    else std::memset(units, 0, length * sizeof(OLECHAR));
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const OLECHAR* text) {
    return text ? SysAllocStringLen(text, static_cast<UINT>(hostwin::WideLength(text))) : nullptr;
}

void SysFreeString(BSTR text) {
    // Steps back over the count to the start of the malloc block.
    if (text) std::free(reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t), sizeof bytes);
    // The stored byte count divided by the unit size gives the length, not counting the NUL.
    return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANT* value) {
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value) return E_INVALIDARG;
    // Only owned contents are freed or released; other types need nothing before the zeroing.
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    if (value->vt == VT_UNKNOWN && value->punkVal) value->punkVal->Release();
    if (value->vt == VT_DISPATCH && value->pdispVal) value->pdispVal->Release();
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
    return S_OK;
}

namespace {

// The decimal and thousands separators of a locale; false for a locale the table lacks.
bool Separators(LCID locale, std::u16string& decimal, std::u16string& thousand) {
    const hostwin::nls::LocaleRow* row = hostwin::nls::FindLocale(locale);
    if (!row) return false;
    decimal = row->decimal;
    thousand = row->thousand;
    return true;
}

bool VariantIsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

HRESULT VarR4FromStr(const OLECHAR* text, LCID locale, ULONG, float* result) {
    if (!text || !result) return E_INVALIDARG;
    std::u16string decimal, thousand;
    if (!Separators(locale, decimal, thousand)) return E_INVALIDARG;
    std::u16string_view in = hostwin::WideView(text);
    size_t i = 0;
    while (i < in.size() && VariantIsSpace(in[i])) ++i;
    std::string plain;  // the number in the C library's form
    if (i < in.size() && (in[i] == u'+' || in[i] == u'-')) plain.push_back(static_cast<char>(in[i++]));
    bool digits = false, point = false;
    while (i < in.size()) {
        if (in[i] >= u'0' && in[i] <= u'9') {
            plain.push_back(static_cast<char>(in[i++]));
            digits = true;
        } else if (!point && in.substr(i).starts_with(decimal)) {
            plain.push_back('.');
            point = true;
            i += decimal.size();
        } else if (!point && digits && !thousand.empty() && in.substr(i).starts_with(thousand)) {
            i += thousand.size();
        } else {
            break;
        }
    }
    // A lone sign or a bare separator has no digit.
    if (!digits) return DISP_E_TYPEMISMATCH;
    if (i < in.size() && (in[i] == u'e' || in[i] == u'E')) {
        plain.push_back('e');
        ++i;
        if (i < in.size() && (in[i] == u'+' || in[i] == u'-')) plain.push_back(static_cast<char>(in[i++]));
        bool exponent = false;
        while (i < in.size() && in[i] >= u'0' && in[i] <= u'9') {
            if (plain.size() < 64) plain.push_back(static_cast<char>(in[i]));
            exponent = true;
            ++i;
        }
        if (!exponent) return DISP_E_TYPEMISMATCH;
    }
    while (i < in.size() && VariantIsSpace(in[i])) ++i;
    if (i != in.size()) return DISP_E_TYPEMISMATCH;
    // plain holds only what the loops built, so strtod reads all of it. Example: "1e39" parses to
    // a finite double above the float maximum and gives DISP_E_OVERFLOW.
    double value = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
    *result = static_cast<float>(value);
    return S_OK;
}

HRESULT VarBstrFromR4(float value, LCID locale, ULONG, BSTR* result) {
    if (!result) return E_INVALIDARG;
    std::u16string decimal, thousand;
    if (!Separators(locale, decimal, thousand)) return E_INVALIDARG;
    char buffer[64];
    // %.7G gives at most 7 significant digits with an upper-case E. Example: 1234.5678f gives
    // "1234.568".
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    std::u16string text;
    for (const char* p = buffer; *p; ++p) {
        // Only the point is localised. No thousands separators are inserted, and the exponent,
        // sign and digits pass through as ASCII.
        if (*p == '.')
            text += decimal;
        else
            text.push_back(static_cast<char16_t>(*p));
    }
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *result ? S_OK : E_OUTOFMEMORY;
}
