#pragma once
// The frame animation of images: the script that orders frames ("0-3", "0-2-0:50, 5:1000") and the
// rules by which each play mode moves from one step of the sequence to the next.
#include <cstdint>
#include <vector>

#include "host/win/types.h"

enum AnimationMode : int32_t { kAnimateOnce = 0, kAnimateRepeat = 1, kAnimateBounce = 2, kAnimateBounceOnce = 3, kAnimateRandom = 4 };
enum AnimationState : int32_t { kPlayForward = 0, kPlayBackward = 1, kPlayWrapped = 2, kPlayStopped = 3 };

struct AnimationScriptEntry {
    int32_t frame = 0;
    int32_t milliseconds = 0;  // 0: the image's frame time
};

// A script longer than this is refused: far beyond any animation, and it bounds the memory a
// markup value can ask for.
constexpr size_t kMaxAnimationScriptEntries = 65536;

// Comma-separated segments, each a walk of frame numbers joined by "-" (from each number to the
// next by steps of 1), optionally followed by ":" and its milliseconds. 0 with the entries; 4 for
// a text that does not parse (an empty segment or number, a bad number or duration) or makes more
// than kMaxAnimationScriptEntries entries; 2 without memory. `entries` changes only on success.
int ParseAnimationScript(const WCHAR* text, std::vector<AnimationScriptEntry>& entries);

struct AnimationStep {
    int32_t step;
    int32_t state;
};
// The step after `step` of a sequence of `length` steps in the mode's rule; Random takes
// `randomValue` modulo the length.
AnimationStep NextAnimationStep(int32_t mode, int32_t step, int32_t state, int32_t length, int randomValue);
