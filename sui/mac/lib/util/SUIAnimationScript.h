#pragma once
// The step sequence of an animated picture, read from an AnimationScript text: segments separated
// by commas, each a run of frame numbers joined by hyphens and an optional ":milliseconds". A run
// walks from each number to the next one by one, up or down, and ends on its last number
// ("0-2-0" is 0, 1, 2, 1, 0); every step of the segment lasts its milliseconds, or 0 (the
// picture's default) without any. White space around the parts is allowed; frame numbers are
// non-negative and durations positive (decimal or "0x" hexadecimal). A text with any bad
// segment is refused whole: the steps stay as they were and one line is logged. An empty text has
// no steps. At most kMaxSteps steps, so a text cannot ask for gigabytes.
#include <string>
#include <vector>

#include "host/mac/CFString.h"

class SUIAnimationScript : public NSObject {
public:
    static constexpr int kMaxSteps = 65536;

    // [SUIAnimationScript animationScriptWithScript:]: autoreleased.
    static SUIAnimationScript* animationScriptWithScript(const std::u16string& text);
    // [[SUIAnimationScript alloc] initWithScript:]: one reference, the caller's. A refused text
    // leaves no steps.
    explicit SUIAnimationScript(const std::u16string& text);

    // Parses the text anew; false (logged, steps unchanged) when it is refused.
    bool setScript(const std::u16string& text);
    int numberOfSteps() const;
    // The frame of a step, or -1 outside the steps.
    int frameAtStep(int step) const;
    // The duration of a step (0: the picture's default), or -1 outside the steps.
    int msAtStep(int step) const;

    // The steps of a text, or false when it is refused.
    static bool Parse(const std::u16string& text, std::vector<int>& frames, std::vector<int>& milliseconds);

private:
    std::vector<int> m_frames;
    std::vector<int> m_msForFrames;
};
