/*
 * Formats a SYSTEMTIME as locale date or time text, using a fixed table of per-locale calendar
 * rows. FindRow resolves the locale to a row, first turning the default identifiers into the
 * current machine's user or system locale. Tokenise splits a picture, either the caller's or the
 * row's, into letter fields and literal text. Each formatter walks those tokens and appends digits
 * from Number or names from the row. Finish then copies the result out: a size query with cch 0
 * answers the length, and a short buffer fails. Dates are checked through SystemTimeToFileTime;
 * time fields are range-checked directly.
 */
#include "host/win/datetimeformat.h"

#include <cstddef>
#include <cstring>
#include <vector>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/time.h"

namespace {

using Text = std::u16string;

// One locale's pictures and names. FindRow matches lcid against the low 16 bits of the requested
// locale.
struct CalendarRow {
    LCID lcid;
    const char16_t* shortDate;
    const char16_t* longDate;
    const char16_t* yearMonth;
    const char16_t* time;
    // am and pm are empty in rows whose time picture uses HH. A 't' in a caller's picture then
    // writes nothing, because substr(0, 1) of an empty text is empty.
    const char16_t* am;
    const char16_t* pm;
    // Indexed by wMonth - 1, so GetDateFormatW depends on ValidDate having already rejected month
    // 0 and months past 12.
    const char16_t* months[12];
    const char16_t* monthsShort[12];
    const char16_t* days[7];  // Sunday first
    const char16_t* daysShort[7];
};

// This row is copied into kRows[0]. GetDateFormatW tests for the US long-date case by comparing
// against &kRows[0], not against the address of this object.
const CalendarRow kEnglishUs = {
    0x0409, u"M/d/yyyy", u"dddd, MMMM dd, yyyy", u"MMMM, yyyy", u"h:mm:ss tt", u"AM", u"PM",
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September", u"October",
     u"November", u"December"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}};

// FindRow searches these rows in order and returns the first match. The position of the first row
// matters because of the long-date test in GetDateFormatW.
const CalendarRow kRows[] = {
    kEnglishUs,
    {0x0809, u"dd/MM/yyyy", u"dd MMMM yyyy", u"MMMM yyyy", u"HH:mm:ss", u"AM", u"PM",
     {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September", u"October",
      u"November", u"December"},
     {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
     {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
     {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}},
    {0x0407, u"dd.MM.yyyy", u"dddd, d. MMMM yyyy", u"MMMM yyyy", u"HH:mm:ss", u"", u"",
     {u"Januar", u"Februar", u"M\u00e4rz", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September", u"Oktober",
      u"November", u"Dezember"},
     {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
     {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
     {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"}},
    {0x040C, u"dd/MM/yyyy", u"dddd d MMMM yyyy", u"MMMM yyyy", u"HH:mm:ss", u"", u"",
     {u"janvier", u"f\u00e9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00fbt", u"septembre",
      u"octobre", u"novembre", u"d\u00e9cembre"},
     {u"janv.", u"f\u00e9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00fbt", u"sept.", u"oct.", u"nov.",
      u"d\u00e9c."},
     {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
     {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."}},
    {0x007F, u"MM/dd/yyyy", u"dddd, dd MMMM yyyy", u"yyyy MMMM", u"HH:mm:ss", u"AM", u"PM",
     {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September", u"October",
      u"November", u"December"},
     {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
     {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
     {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}},
};

// Returns nullptr for a locale with no row; both formatters turn that into
// ERROR_INVALID_PARAMETER.
const CalendarRow* FindRow(LCID locale) {
    const sim::Machine& machine = sim::Machine::Current();
    // The default identifiers are resolved before masking. For example, 0x0400 on a machine whose
    // user locale is 0x0407 selects the dd.MM.yyyy row.
    if (locale == 0x0400 || locale == 0x0000 || locale == 0x0C00) locale = machine.locale.userLcid;
    if (locale == 0x0800) locale = machine.locale.systemLcid;
    // Example: 0x00010407 masks to 0x0407 and finds the same row as 0x0407.
    locale &= 0xFFFF;  // the sort identifier does not change the calendar texts
    for (const CalendarRow& row : kRows)
        if (row.lcid == locale) return &row;
    return nullptr;
}

// A picture split into fields (a run of one letter) and literal text.
struct Token {
    char16_t letter = 0;  // 0 for literal text
    size_t count = 0;
    Text literal;
};

// Tokenise turns each run of one field letter into a single token that records its length.
// Neighbouring plain characters merge into one literal token. Example: "dd.MM.yyyy" gives {d,2}
// "." {M,2} "." {y,4}.
std::vector<Token> Tokenise(std::u16string_view picture) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < picture.size();) {
        char16_t c = picture[i];
        // A doubled quote outside quoted text adds one quote to the current literal token, or
        // starts a new literal token after a field.
        if (c == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'') {
            // Two quotes stand for one, inside quoted text or outside it.
            if (tokens.empty() || tokens.back().letter) tokens.push_back(Token{});
            tokens.back().literal.push_back(u'\'');
            i += 2;
        } else if (c == u'\'') {
            // Quoted text always becomes a token of its own, even right after plain literal text.
            // GetTimeFormatW's drop removes only the one literal token just before a field, so
            // this split affects what it removes.
            Token literal;
            ++i;
            while (i < picture.size()) {
                // Inside quotes, a doubled quote adds one quote and a single quote closes the
                // text. An unclosed quote makes the rest of the picture literal.
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        literal.literal.push_back(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal.literal.push_back(picture[i++]);
            }
            tokens.push_back(literal);
        } else if (std::u16string_view(u"dMygHhmst").find(c) != std::u16string_view::npos) {
            size_t j = i;
            while (j < picture.size() && picture[j] == c) ++j;
            tokens.push_back(Token{c, j - i, {}});
            i = j;
        } else {
            // Any other character joins the preceding literal token, or starts one after a field.
            if (tokens.empty() || tokens.back().letter) tokens.push_back(Token{});
            tokens.back().literal.push_back(c);
            ++i;
        }
    }
    return tokens;
}

// Number builds decimal digits from the right, then left-pads with zeros up to minDigits without
// ever truncating. Number(7, 2) gives "07" and Number(123, 2) gives "123". The do-while makes 0
// give "0".
Text Number(unsigned value, size_t minDigits) {
    Text digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value);
    while (digits.size() < minDigits) digits.insert(digits.begin(), u'0');
    return digits;
}

// ValidDate zeroes the time so that only the year, month and day decide validity. GetDateFormatW
// never reads the time fields.
bool ValidDate(const SYSTEMTIME& t) {
    FILETIME ignored;
    SYSTEMTIME copy = t;
    copy.wHour = copy.wMinute = copy.wSecond = copy.wMilliseconds = 0;
    return SystemTimeToFileTime(&copy, &ignored) != FALSE;
}

// DayOfWeek recomputes the weekday from the date by a round trip through FILETIME, ignoring the
// caller's wDayOfWeek. The results of the two calls are not checked, so it relies on ValidDate
// having passed. The Win32 numbering (0 for Sunday) matches the row's Sunday-first day arrays.
unsigned DayOfWeek(const SYSTEMTIME& t) {
    FILETIME ft;
    SYSTEMTIME copy = t;
    SystemTimeToFileTime(&copy, &ft);
    SYSTEMTIME back;
    FileTimeToSystemTime(&ft, &back);
    return back.wDayOfWeek;
}

// needed counts the terminating NUL. "1/5/2024" needs 9 units, so cch 8 fails with
// ERROR_INSUFFICIENT_BUFFER and writes nothing.
int Finish(const Text& text, LPWSTR out, int cch) {
    int needed = static_cast<int>(text.size() + 1);
    // A cch of 0 is a size query: nothing is written and out may be null.
    if (cch == 0) return needed;
    if (!out || cch < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.c_str(), needed * sizeof(WCHAR));
    return needed;
}

int DatetimeformatFail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

// Checks run in this order: failure switch, locale and buffer, flags, date. Only then is a picture
// chosen and the tokens rendered into the output.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR dateStr, int cch) {
    if (hostwin::Injected("GetDateFormatW")) return 0;
    const CalendarRow* row = FindRow(locale);
    // A null buffer is allowed only with cch 0, which is the size query.
    if (!row || cch < 0 || (cch > 0 && !dateStr)) return DatetimeformatFail(ERROR_INVALID_PARAMETER);
    DWORD forms = flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH);
    // forms & (forms - 1) is nonzero when more than one form bit is set. For example,
    // DATE_SHORTDATE | DATE_LONGDATE is 3, and 3 & 2 is 2, so the call fails. A caller's picture
    // allows no flag except LOCALE_NOUSEROVERRIDE_DATE.
    if ((format && (flags & ~LOCALE_NOUSEROVERRIDE_DATE)) || (forms & (forms - 1))) return DatetimeformatFail(ERROR_INVALID_FLAGS);
    SYSTEMTIME t;
    if (date) {
        t = *date;
    } else {
        GetLocalTime(&t);
    }
    // The caller's date and the local time are both validated.
    if (!ValidDate(t)) return DatetimeformatFail(ERROR_INVALID_PARAMETER);
    std::u16string_view picture;
    if (format) {
        picture = format;
    } else if (forms == DATE_LONGDATE) {
        // Windows 8 dropped the leading zero of the day in the US long date.
        const sim::OsIdentity& os = sim::Machine::Current().os;
        bool eight = os.major > 6 || (os.major == 6 && os.minor >= 2);
        // Applies only to the first row, and only when the machine reports version 6.2 or later.
        picture = row == &kRows[0] && eight ? u"dddd, MMMM d, yyyy" : row->longDate;
    } else if (forms == DATE_YEARMONTH) {
        picture = row->yearMonth;
    } else {
        picture = row->shortDate;
    }
    Text out;
    for (const Token& token : Tokenise(picture)) {
        switch (token.letter) {
            case 0: out += token.literal; break;
            case u'd':
                // d and dd give the day number, padded to two digits for dd. ddd gives the short
                // weekday name, and dddd or longer gives the full name.
                if (token.count <= 2) out += Number(t.wDay, token.count);
                else out += token.count == 3 ? row->daysShort[DayOfWeek(t)] : row->days[DayOfWeek(t)];
                break;
            case u'M':
                if (token.count <= 2) out += Number(t.wMonth, token.count);
                else out += token.count == 3 ? row->monthsShort[t.wMonth - 1] : row->months[t.wMonth - 1];
                break;
            case u'y':
                // y gives the year mod 100 unpadded and yy gives it padded. With 2005, "y" gives
                // "5" and "yy" gives "05". Three or more y give the full year.
                if (token.count == 1) out += Number(t.wYear % 100, 1);
                else if (token.count == 2) out += Number(t.wYear % 100, 2);
                else out += Number(t.wYear, 1);
                break;
            // A run of any length writes the era once.
            case u'g': out += u"A.D."; break;
            default: out += Text(token.count, token.letter); break;  // time letters are text in a date
        }
    }
    return Finish(out, dateStr, cch);
}

// Unlike GetDateFormatW, a caller's picture may be combined with any of the known flags.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR timeStr, int cch) {
    if (hostwin::Injected("GetTimeFormatW")) return 0;
    const CalendarRow* row = FindRow(locale);
    if (!row || cch < 0 || (cch > 0 && !timeStr)) return DatetimeformatFail(ERROR_INVALID_PARAMETER);
    const DWORD known = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT |
                        LOCALE_NOUSEROVERRIDE_DATE;
    // Any bit outside the known set fails, even when the caller supplies a picture.
    if (flags & ~known) return DatetimeformatFail(ERROR_INVALID_FLAGS);
    SYSTEMTIME t;
    if (time) {
        t = *time;
    } else {
        GetLocalTime(&t);
    }
    // Only the time fields are checked; the date part of the SYSTEMTIME is ignored.
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) return DatetimeformatFail(ERROR_INVALID_PARAMETER);
    std::vector<Token> tokens = Tokenise(format ? std::u16string_view(format) : std::u16string_view(row->time));
    // Leaving out a field leaves out the separator text in front of it too.
    auto drop = [&](char16_t letter) {
        std::vector<Token> kept;
        for (Token& token : tokens) {
            if (token.letter != letter) {
                kept.push_back(std::move(token));
            } else if (!kept.empty() && !kept.back().letter) {
                kept.pop_back();
            }
        }
        tokens = std::move(kept);
    };
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) drop(u's');
    if (flags & TIME_NOMINUTESORSECONDS) drop(u'm');
    // Forcing 24-hour format also removes the AM/PM marker and the separator in front of it.
    if (flags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)) drop(u't');
    Text out;
    for (const Token& token : tokens) {
        switch (token.letter) {
            case 0: out += token.literal; break;
            case u'h':
                // Without the force flag, h counts 1 to 12: hour 0 gives 12 and hour 13 gives 1.
                // Any run longer than one letter pads to two digits.
                if (flags & TIME_FORCE24HOURFORMAT) out += Number(t.wHour, token.count > 1 ? 2 : 1);
                else out += Number(t.wHour % 12 ? t.wHour % 12 : 12, token.count > 1 ? 2 : 1);
                break;
            case u'H': out += Number(t.wHour, token.count > 1 ? 2 : 1); break;
            case u'm': out += Number(t.wMinute, token.count > 1 ? 2 : 1); break;
            case u's': out += Number(t.wSecond, token.count > 1 ? 2 : 1); break;
            case u't': {
                if (flags & TIME_FORCE24HOURFORMAT) break;
                Text marker = t.wHour < 12 ? row->am : row->pm;
                // A single t writes only the first unit of the marker, so "PM" becomes "P".
                out += token.count == 1 ? marker.substr(0, 1) : marker;
                break;
            }
            default: out += Text(token.count, token.letter); break;  // date letters are text in a time
        }
    }
    return Finish(out, timeStr, cch);
}
