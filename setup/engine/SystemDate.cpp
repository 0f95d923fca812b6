/*
 * Gives the current day at its start, as a DateTime and as UTC date text.
 */
#include "setup/engine/SystemDate.h"

#include "sxi/core/TimeZone.h"

Sxi::DateTime GetSystemTimeDateOnly() { return Sxi::DateTime::Now().StartOfDay(); }

Sxi::String GetSystemTimeDateOnlyText() {
    // The first ten characters of the ISO text are the date alone, as in "2012-05-01".
    return GetSystemTimeDateOnly().ToString(Sxi::DateTimeFlag::NoOffset, Sxi::TimeZone::Utc()).Mid(0, 10);
}
