#pragma once
// Fonts and text of the Windows stand-in's GDI.
//
// Faces: sans-serif names (MS Shell Dlg, Tahoma, Segoe UI, Arial, any unknown name) are drawn with
// DejaVu Sans, monospaced names (Courier New, Consolas, Lucida Console, names with "Mono") with
// DejaVu Sans Mono, serif names (Times New Roman, Georgia, names with "Serif") with DejaVu Serif;
// weight 600 and above takes the bold face, italic the oblique one; NONANTIALIASED_QUALITY draws
// aliased, other qualities in grey levels. With the display's font mode "fixed" every font is the
// built-in fixed font of host/raster/Font.h. The em size is -lfHeight for a negative height, the
// height scaled by the face's em over its ascent plus descent for a positive one, 12 for 0.
// TEXTMETRICW: tmAscent and tmDescent are FreeType's scaled ascender and descender,
// tmHeight their sum, tmInternalLeading tmHeight - em, no external leading.
//
// Kept from the platform: CreateFontIndirectW of any face succeeds (it maps the face); text
// extents are the sums of the glyphs' advances, tmHeight high; ExtTextOutW with ETO_OPAQUE fills
// its rectangle with the background colour, an OPAQUE background mode fills the text's cell;
// DrawTextExW's flags as listed below.
// Not kept: shaping, kerning, right-to-left reordering, font linking and fallback, escapement.
// Failure switches: "CreateFontIndirectW"; a face file that cannot be opened fails the creation
// with ERROR_FILE_NOT_FOUND and a message naming the file (hostwin::LastFontError).
#include <string>

#include "host/win/gdi.h"

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
constexpr BYTE TMPF_FIXED_PITCH = 0x01;  // set for a variable-pitch font
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

HFONT CreateFontIndirectW(const LOGFONTW* logFont);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// The face the stand-in maps the selected font to ("DejaVu Sans", "Fixed"...).
int GetTextFaceW(HDC dc, int count, LPWSTR face);

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// Draws at (x, y) as the text alignment says; `dx` replaces the advances. The current font, text
// colour and (ETO_OPAQUE, OPAQUE mode) background colour.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);

// DrawTextExW flags. Lines break at CR, LF and CR LF (not with DT_SINGLELINE); DT_WORDBREAK breaks
// between words only, never inside one (a longer word overflows its line); '&' marks the next
// character's underline unless DT_NOPREFIX ("&&" is one '&'; DT_HIDEPREFIX hides the underline,
// DT_PREFIXONLY draws only underlines); the ellipses shorten each line that does not fit: at its end
// (DT_END_ELLIPSIS), after its last whole word (DT_WORD_ELLIPSIS) or inside a path, keeping the
// part after the last backslash (DT_PATH_ELLIPSIS), and DT_MODIFYSTRING writes the shortened text
// back; DT_RTLREADING changes nothing but the order the stand-in does not do.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};

// Answers the text's height (with DT_VCENTER or DT_BOTTOM, the offset of its bottom from the
// rectangle's top), or 0 on failure. DT_CALCRECT measures only: the rectangle's right and bottom
// become those of the text (wrapped at the rectangle's width with DT_WORDBREAK).
int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params);
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

namespace hostwin {
// The last face file that could not be opened, as a message naming it ("" when none).
std::string LastFontError();
}  // namespace hostwin
