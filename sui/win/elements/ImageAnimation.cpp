/*
 * Turns an animation script into a flat list of frame and duration entries, and moves a play
 * position through a sequence by mode. ParseAnimationScript splits the text on commas and each
 * segment's frames on dashes with SplitTrimmed, then expands every walk between numbers into
 * entries; it hands the entries out only when the whole text parses. NextAnimationStep keeps no
 * state of its own: the caller stores the step and state it returns and passes them back on the
 * next tick.
 */
#include "sui/win/elements/ImageAnimation.h"

#include <new>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiString.h"

namespace {

// The pieces of `text` between separators, each trimmed; false when one is empty.
bool SplitTrimmed(const SuiString& text, WCHAR separator, std::vector<SuiString>& pieces) {
    // Empty text gives one empty piece and so false, as do a trailing or doubled separator; pieces
    // already pushed stay in the vector when it fails.
    const WCHAR* start = text.c_str();
    for (;;) {
        const WCHAR* end = start;
        while (*end && *end != separator) ++end;
        SuiString piece;
        if (!piece.Assign(start, static_cast<int>(end - start))) return false;
        piece.Trim();
        if (piece.IsEmpty()) return false;
        pieces.push_back(std::move(piece));
        if (!*end) return true;
        start = end + 1;
    }
}

}  // namespace

int ParseAnimationScript(const WCHAR* text, std::vector<AnimationScriptEntry>& entries) {
    try {
        SuiString whole;
        if (!whole.Assign(text ? text : u"")) return kSuiOutOfMemory;
        std::vector<SuiString> segments;
        if (!SplitTrimmed(whole, u',', segments)) return kSuiInvalidValue;
        std::vector<AnimationScriptEntry> parsed;
        for (const SuiString& segment : segments) {
            // Without a colon the duration stays 0 for every entry of the segment.
            int32_t milliseconds = 0;
            SuiString frames = segment;
            int colon = 0;
            while (colon < segment.GetLength() && segment.GetAt(colon) != u':') ++colon;
            if (colon < segment.GetLength()) {
                SuiString duration;
                // The duration is read from frames while it still holds the whole segment, because
                // truncating frames first would leave colon + 1 past its end. Example: "0-2 : 50"
                // gives duration " 50" and frames "0-2 ", and both are trimmed later.
                if (!duration.Assign(frames.c_str() + colon + 1) || !frames.Assign(segment.c_str(), colon)) return kSuiOutOfMemory;
                duration.Trim();
                bool ok = false;
                milliseconds = ParsePositiveInt(duration.c_str(), &ok);
                if (!ok) return kSuiInvalidValue;
            }
            std::vector<SuiString> numbers;
            if (!SplitTrimmed(frames, u'-', numbers)) return kSuiInvalidValue;
            std::vector<int32_t> values;
            for (const SuiString& number : numbers) {
                bool ok = false;
                values.push_back(ParseNonNegativeInt(number.c_str(), &ok));
                if (!ok) return kSuiInvalidValue;
            }
            // The walk from each number to the next ends where the next begins; the last number
            // closes the segment.
            size_t count = 1;
            // count is 1 plus the distance of every walk: "0-2-0" gives 1 + 2 + 2 = 5 entries, 0 1
            // 2 1 0. Testing the limit inside the loop stops the sum before it can wrap, and
            // nothing is pushed until the segment's total has passed.
            for (size_t i = 0; i + 1 < values.size(); ++i) {
                int64_t distance = int64_t{values[i + 1]} - values[i];
                count += static_cast<size_t>(distance < 0 ? -distance : distance);
                if (parsed.size() + count > kMaxAnimationScriptEntries) return kSuiInvalidValue;
            }
            // A segment of one number skips the loop, so the limit is tested again here.
            if (parsed.size() + count > kMaxAnimationScriptEntries) return kSuiInvalidValue;
            for (size_t i = 0; i + 1 < values.size(); ++i)
                for (int32_t frame = values[i]; frame != values[i + 1]; frame += values[i + 1] > frame ? 1 : -1)
                    parsed.push_back({frame, milliseconds});
            parsed.push_back({values.back(), milliseconds});
        }
        entries = std::move(parsed);
        return kSuiOk;
    } catch (const std::bad_alloc&) {
        // push_back and the string copies can throw; that becomes the out-of-memory result.
        return kSuiOutOfMemory;
    }
}

AnimationStep NextAnimationStep(int32_t mode, int32_t step, int32_t state, int32_t length, int randomValue) {
    const int32_t last = length - 1;
    const int32_t a = step;
    // forward moves one step, and on reaching the last step it sets the mode's end state at once,
    // so the last step is shown under that state. With length 4: 0→1, 1→2, then 2→3 with atEnd.
    auto forward = [&](int32_t atEnd) { return a + 1 < last ? AnimationStep{a + 1, kPlayForward} : AnimationStep{last, atEnd}; };
    switch (mode) {
    case kAnimateOnce:
        return state == kPlayForward ? forward(kPlayStopped) : AnimationStep{a, kPlayStopped};
    case kAnimateRepeat:
        if (state == kPlayForward) return forward(kPlayWrapped);
        // Repeat holds the last step for one tick as Wrapped, then restarts at 0.
        if (state == kPlayWrapped) return {0, kPlayForward};
        return {a, kPlayStopped};
    case kAnimateBounce:
    case kAnimateBounceOnce:
        if (state == kPlayForward) return forward(kPlayBackward);
        if (state == kPlayBackward) {
            // Backward counts down while the step is 2 or more. With length 4 the steps go 3, 2,
            // 1, then 0 with Wrapped for Bounce or Stopped for BounceOnce.
            if (a >= 2) return {a - 1, kPlayBackward};
            return {0, mode == kAnimateBounce ? kPlayWrapped : kPlayStopped};
        }
        if (mode == kAnimateBounce && state == kPlayWrapped) return {0, kPlayForward};
        // For any other state, Bounce keeps the state unchanged and BounceOnce stops.
        return {a, mode == kAnimateBounce ? state : kPlayStopped};
    default:
        // Random and every unknown mode land here; a length of 0 answers step 0.
        return {length > 0 ? randomValue % length : 0, kPlayForward};
    }
}
