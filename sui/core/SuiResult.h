#pragma once
// The framework's small result codes (property setters, element operations, resource loading),
// with their texts; both frameworks report the same texts.
enum SuiResult : int {
    kSuiOk = 0,
    kSuiUnknownError = 1,
    kSuiOutOfMemory = 2,
    kSuiNoSuchProperty = 3,
    kSuiInvalidValue = 4,
    kSuiSetOnlyOnce = 5,
    kSuiCannotHaveChildren = 6,
    kSuiOnlyOneChild = 7,
    kSuiCannotContainText = 8,
    kSuiResourceNotLoaded = 9,
    kSuiCannotChangeNow = 10,
    kSuiInvalidResourceId = 11,
    kSuiResourceFileMissing = 12,
    kSuiResourceMissing = 13,
};

// Registers a text once per call and answers its code: -1 for the first, -2 for the second...;
// 1 for an empty text or when it cannot be kept. The texts live as long as the framework runs.
int RegisterSuiResultMessage(const char16_t* text);
// The code of a text registered on first use in each run of the framework: `code` is the caller's
// static slot, cleared when the framework shuts down and its texts go, so that the next run
// registers the text again instead of answering a code that no longer names it.
int RegisteredSuiResultMessage(int& code, const char16_t* text);
// A registered text for its negative code, the fixed text for 0 to 13, else the text of code 1.
const char16_t* GetSuiResultMessage(int code);
