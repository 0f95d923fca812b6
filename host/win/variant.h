#pragma once
// Automation values of the Windows stand-in: length-prefixed BSTR texts and VARIANT holders.
#include "host/win/com.h"

using BSTR = OLECHAR*;
struct IDispatch;  // host/win/oleacc.h
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        UINT uintVal;
        BYTE bVal;
        SHORT iVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};
using VARIANTARG = VARIANT;

// A BSTR: the text after a 32-bit byte count, with a NUL; null text gives a null BSTR.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

void VariantInit(VARIANT* value);
// Frees what the value owns (a BSTR, an interface reference) and makes it VT_EMPTY.
HRESULT VariantClear(VARIANT* value);

// Number conversions of OLE Automation between floats and text, by a locale's decimal and
// thousands separators (the invariant locale 0x7F: "." and ","). Flags are accepted and ignored.
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
// The text: white space, an optional sign, digits in which thousands separators may stand, an
// optional decimal separator and digits, an optional exponent (E or e, a sign, digits), white
// space. Anything else (or no digit) gives DISP_E_TYPEMISMATCH, a magnitude beyond the float range
// DISP_E_OVERFLOW; a null text or result E_INVALIDARG; an unknown locale E_INVALIDARG.
HRESULT VarR4FromStr(const OLECHAR* text, LCID locale, ULONG flags, float* result);
// The float with at most 7 significant digits, exponent form ("1.234568E+07", "1E-05") where the
// plain form would need more than 7 digits before or 4 zeros after the decimal separator.
HRESULT VarBstrFromR4(float value, LCID locale, ULONG flags, BSTR* result);
