#pragma once
// Today's date in UTC, as the metrics store records the day of its last delivery.
#include "sxi/core/DateTime.h"
#include "sxi/core/String.h"

// The current UTC time with the hours, minutes, seconds and milliseconds set to 0 (the invalid
// DateTime when the clock cannot be read).
Sxi::DateTime GetSystemTimeDateOnly();
// Its ISO 8601 text cut to the date: "2012-05-01"; empty when the clock cannot be read.
Sxi::String GetSystemTimeDateOnlyText();
