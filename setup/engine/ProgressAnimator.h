#pragma once
// The progress bar that moves on its own. The setup thread only says from which percentage to
// which percentage the bar should move and in about how many seconds; the animator advances the
// bar on a UI timer and slows down as it nears the end, so that it never claims to be done before
// the thread is. It runs entirely on the UI thread.
//
// It drives four binding properties of the wizard element: "ProgressBarTextVisible",
// "ProgressBarProgress" (tenths of a percent, 0-1000), "ProgressBarPercentageText" (the whole
// percent) and "ProgressBarTitleText".
#include <cstdint>

#include "sxi/core/String.h"

// The wizard element as the animator sees it: its binding properties and the timers of its window.
class ProgressElement {
public:
    virtual ~ProgressElement() = default;
    virtual void SetBooleanProperty(const Sxi::String& name, bool value) = 0;
    virtual void SetNumberProperty(const Sxi::String& name, int32_t value) = 0;
    virtual void SetStringProperty(const Sxi::String& name, const Sxi::String& value) = 0;
    // A repeating timer whose ticks the host hands to ProgressAnimator::Tick.
    virtual void StartTimer(int32_t timerId, int32_t periodMs) = 0;
    virtual void KillTimer(int32_t timerId) = 0;
};

class ProgressAnimator {
public:
    ProgressAnimator() = default;
    ProgressAnimator(const ProgressAnimator&) = delete;
    ProgressAnimator& operator=(const ProgressAnimator&) = delete;

    // Kills a running timer, resets, and attaches to the element (the Windows host: timer id 1,
    // 100 ms); the four properties start hidden, 0 and empty.
    void Attach(ProgressElement* element, int32_t timerId, int32_t periodMs);
    // A new range (ignored while detached). start >= end holds the bar where it is.
    void Start(int32_t startPercent, int32_t endPercent, int32_t seconds, const Sxi::String& title);
    // Starts again with the stored range, duration and title.
    void Restart();
    // One tick of the attached timer; the host calls it only while the wizard's "Working" is true.
    void Tick();
    // Kills the timer and detaches (a later Start does nothing until attached again); the four
    // properties keep their values.
    void Stop();

    bool IsAttached() const { return attached_; }
    bool IsTimerRunning() const { return timerRunning_; }
    bool IsHeld() const { return held_; }
    // Positions in tenths of a percent.
    int32_t CurrentPosition() const { return current_; }
    int32_t StartPosition() const { return start_; }
    int32_t EndPosition() const { return end_; }
    int32_t BaseInterval() const { return baseInterval_; }
    int32_t CurrentInterval() const { return currentInterval_; }

private:
    void Reset();
    void Publish();

    ProgressElement* element_ = nullptr;
    int32_t timerId_ = 0;
    int32_t periodMs_ = 0;
    bool attached_ = false;
    bool timerRunning_ = false;
    bool held_ = false;
    uint16_t start_ = 0;
    uint16_t end_ = 0;
    uint16_t current_ = 0;
    uint16_t seconds_ = 0;
    Sxi::String title_;
    int32_t baseInterval_ = 0;
    int32_t currentInterval_ = 0;
    int32_t accumulated_ = 0;
};
