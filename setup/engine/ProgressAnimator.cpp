/*
 * Moves a progress bar on its own between two percentages in a given time, counting positions in
 * tenths of a percent. Attach binds the element and clears its four properties. Start sets the
 * range and per-step interval and starts the element's repeating timer. Each Tick adds the timer
 * period to an accumulator, turns it into steps of the current interval and publishes the new
 * position. Held stops the bar until the next Start. Stop and Attach kill the timer and reset
 * every field, but they leave the element's properties as they are.
 */
#include "setup/engine/ProgressAnimator.h"

#include <algorithm>

namespace {
const char kTextVisible[] = "ProgressBarTextVisible";
const char kProgress[] = "ProgressBarProgress";
const char kPercentageText[] = "ProgressBarPercentageText";
const char kTitleText[] = "ProgressBarTitleText";
}  // namespace

// Forgets the element, timer id and running flag, so a caller that must kill the timer has to do
// so before calling this.
void ProgressAnimator::Reset() {
    element_ = nullptr;
    timerId_ = 0;
    periodMs_ = 0;
    attached_ = false;
    timerRunning_ = false;
    held_ = false;
    start_ = end_ = current_ = seconds_ = 0;
    title_ = Sxi::String();
    baseInterval_ = currentInterval_ = accumulated_ = 0;
}

void ProgressAnimator::Attach(ProgressElement* element, int32_t timerId, int32_t periodMs) {
    // The kill must come before Reset, which clears the element pointer and the timer id it needs.
    if (timerRunning_ && element_) element_->KillTimer(timerId_);
    Reset();
    // A null element leaves the animator detached, so Start and Tick then do nothing.
    if (!element) return;
    attached_ = true;
    element_ = element;
    timerId_ = timerId;
    periodMs_ = periodMs;
    element_->SetBooleanProperty(kTextVisible, false);
    element_->SetNumberProperty(kProgress, 0);
    element_->SetStringProperty(kPercentageText, Sxi::String());
    element_->SetStringProperty(kTitleText, Sxi::String());
}

void ProgressAnimator::Start(int32_t startPercent, int32_t endPercent, int32_t seconds, const Sxi::String& title) {
    if (!attached_) return;
    // An empty or reversed range, e.g. 60 to 60, only holds the bar; the range, title, interval
    // and timer keep their previous state.
    if (startPercent >= endPercent) {
        held_ = true;
        return;
    }
    accumulated_ = 0;
    // Percent times ten, so 20% becomes position 200.
    start_ = static_cast<uint16_t>(startPercent * 10);
    end_ = static_cast<uint16_t>(endPercent * 10);
    title_ = title;
    // A bar already beyond the new start drops back to it; one below it continues from where it is.
    if (current_ > start_) current_ = start_;
    seconds_ = static_cast<uint16_t>(seconds);
    // The divisor is positive because current_ is at most start_, which is below end_. Example: 0%
    // to 60% in 40 s from position 0 gives 40000 / 600 = 66 ms per tenth. Zero seconds give 0.
    baseInterval_ = static_cast<int32_t>(seconds_) * 1000 / (end_ - current_);
    currentInterval_ = baseInterval_ == 0 ? 1 : baseInterval_;
    if (!timerRunning_) {
        element_->StartTimer(timerId_, periodMs_);
        timerRunning_ = true;
    }
    element_->SetBooleanProperty(kTextVisible, true);
    element_->SetStringProperty(kTitleText, title_);
    held_ = false;
    Publish();
}

// Stored positions are tenths, so dividing by ten gives back the percentages; a bar beyond the
// start drops back to it.
void ProgressAnimator::Restart() { Start(start_ / 10, end_ / 10, seconds_, title_); }

void ProgressAnimator::Tick() {
    // A zero interval means Start has not run since the last reset.
    if (held_ || !attached_ || currentInterval_ == 0) return;
    if (current_ >= end_) {
        held_ = true;
        return;
    }
    accumulated_ += periodMs_;
    int32_t steps = 0;
    // Strict comparison: with a 66 ms interval and a 100 ms period, one step is taken and 34 ms
    // carry over to the next tick.
    while (currentInterval_ < accumulated_) {
        accumulated_ -= currentInterval_;
        ++steps;
    }
    // Steps beyond end_ are discarded; the tick after reaching end_ sets held_.
    const int32_t next = std::min<int32_t>(current_ + steps, end_);
    if (next == current_) return;
    current_ = static_cast<uint16_t>(next);
    if (current_ > start_) {
        // Slows down to a sixth of the speed as the bar nears the end of the range.
        const float done = static_cast<float>(current_ - start_) / static_cast<float>(end_ - start_);
        // Example with range 200-600 and base 66: at 400, done is 0.5 and the interval becomes 66
        // * 3.5 = 231 ms.
        currentInterval_ = static_cast<int32_t>(static_cast<float>(baseInterval_) * (done * 5.0f + 1.0f));
        // A zero-second range has a base of 0; an interval of 0 would freeze the bar half-way.
        if (currentInterval_ == 0) currentInterval_ = 1;
    }
    Publish();
}

void ProgressAnimator::Stop() {
    if (timerRunning_ && element_) element_->KillTimer(timerId_);
    Reset();
}

// The percentage text truncates: 457 tenths shows 45.
void ProgressAnimator::Publish() {
    element_->SetNumberProperty(kProgress, current_);
    element_->SetStringProperty(kPercentageText, Sxi::String::Number(current_ / 10));
}
