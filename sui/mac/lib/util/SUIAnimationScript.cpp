/*
 * Turns AnimationScript text into two parallel arrays, one frame and one duration per step, which
 * numberOfSteps, frameAtStep and msAtStep read by index. Parse builds into local vectors and moves
 * them out only on success. The helpers trim and split using only space, tab, CR and LF as blanks.
 */
#include "sui/mac/lib/util/SUIAnimationScript.h"

#include <cstdlib>

#include "sui/core/PropertyValues.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sxi/core/Trace.h"

namespace {

std::u16string AnimationScriptTrimmed(const std::u16string& text) {
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The trimmed parts between separators; false when one of them is empty.
bool AnimationScriptSplit(const std::u16string& text, char16_t separator, std::vector<std::u16string>& parts) {
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        // npos as the length takes the rest of the text. "1,,2" has an empty middle part and
        // refuses the whole split, as does a trailing separator.
        std::u16string part = AnimationScriptTrimmed(text.substr(start, end == std::u16string::npos ? end : end - start));
        if (part.empty()) return false;
        parts.push_back(std::move(part));
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

SUIAnimationScript* SUIAnimationScript::animationScriptWithScript(const std::u16string& text) {
    return static_cast<SUIAnimationScript*>((new SUIAnimationScript(text))->autorelease());
}

SUIAnimationScript::SUIAnimationScript(const std::u16string& text) { setScript(text); }

bool SUIAnimationScript::Parse(const std::u16string& text, std::vector<int>& frames, std::vector<int>& milliseconds) {
    std::vector<int> newFrames, newMs;
    std::u16string whole = AnimationScriptTrimmed(text);
    // A blank text gives no steps and succeeds; without this check the split would refuse it for
    // its one empty part.
    if (!whole.empty()) {
        std::vector<std::u16string> segments;
        if (!AnimationScriptSplit(whole, u',', segments)) return false;
        for (const std::u16string& segment : segments) {
            int ms = 0;
            std::u16string run = segment;
            size_t colon = segment.find(u':');
            if (colon != std::u16string::npos) {
                bool ok = false;
                ms = ParsePositiveInt(AnimationScriptTrimmed(segment.substr(colon + 1)).c_str(), &ok);
                if (!ok) return false;
                run = AnimationScriptTrimmed(segment.substr(0, colon));
            }
            std::vector<std::u16string> numbers;
            if (!AnimationScriptSplit(run, u'-', numbers)) return false;
            std::vector<int> values;
            for (const std::u16string& number : numbers) {
                bool ok = false;
                values.push_back(ParseNonNegativeInt(number.c_str(), &ok));
                if (!ok) return false;
            }
            // The walk from each number ends where the next one begins; the last number closes it.
            long long count = 1;
            for (size_t i = 0; i + 1 < values.size(); ++i) count += std::llabs(static_cast<long long>(values[i + 1]) - values[i]);
            // The count is taken in 64 bits before any frame is pushed, so "0-2000000000" is
            // refused without being built. "0-2-0" counts 1 + 2 + 2 = 5 steps.
            if (static_cast<long long>(newFrames.size()) + count > kMaxSteps) return false;
            for (size_t i = 0; i + 1 < values.size(); ++i)
                for (int frame = values[i]; frame != values[i + 1]; frame += values[i + 1] > frame ? 1 : -1) {
                    newFrames.push_back(frame);
                    newMs.push_back(ms);
                }
            newFrames.push_back(values.back());
            newMs.push_back(ms);
        }
    }
    frames = std::move(newFrames);
    milliseconds = std::move(newMs);
    return true;
}

bool SUIAnimationScript::setScript(const std::u16string& text) {
    // The members change only on success, so a refused text keeps the old steps. From the
    // constructor they start empty, so a refused text leaves none.
    if (Parse(text, m_frames, m_msForFrames)) return true;
    std::string line = "AnimationScript \"" + SUIUtf8(text.c_str()) + "\" is not a valid script; the steps stay as they were";
    Sxi::Trace(1, "%1", Sxi::String::FromUtf8(line.c_str()));
    return false;
}

int SUIAnimationScript::numberOfSteps() const {
    // The arrays are only replaced together, so a mismatch is a broken invariant. After the
    // report, the frame count is used.
    if (m_frames.size() != m_msForFrames.size())
        SUI_ASSERT_FAILED(this, "lib/util/SUIAnimationScript", "[m_frames count] == [m_msForFrames count]");
    return static_cast<int>(m_frames.size());
}

int SUIAnimationScript::frameAtStep(int step) const {
    // The step is checked against numberOfSteps, so -1 marks any step outside the script, negative
    // ones included.
    return step >= 0 && step < numberOfSteps() ? m_frames[static_cast<size_t>(step)] : -1;
}

int SUIAnimationScript::msAtStep(int step) const {
    return step >= 0 && step < numberOfSteps() ? m_msForFrames[static_cast<size_t>(step)] : -1;
}
