#pragma once
// The simulated machine's stream of user input: what a person does with the mouse and the
// keyboard, in order. Tests, tools and the X11 presenter queue events here; the platform face
// (the Windows stand-in's USER layer) routes each one when its turn comes, with the state of the
// windows at that moment, and turns it into the platform's input messages.
//
// Paced like a person: the platform takes the next event only after the messages of the previous
// one have been taken from their queue, so a whole gesture (down, moves, up) can be queued before
// the code under test enters a nested message loop (a modal run, drag detection) and each step
// still meets the state the previous one left. An event may carry a pause: when its turn comes,
// the machine's clock is moved forward by that much first (a manual clock advances), and the
// event itself is routed at the next look at the queue.
//
// Keys are the platform's virtual-key numbers (mouse buttons 1, 2 and 4 included, as in
// host/sim/Keyboard.h, which routing updates: one keyboard state for the whole machine). Text is
// typed as Unicode units that bypass the keyboard layout. Points are screen coordinates.
// A held key repeats: Hold queues its press, the repeated presses the keyboard makes while it is
// held (after the repeat delay, then at the repeat interval; each flagged `repeat`) and its release.
// The Enter key of the numeric keypad is kKeypadEnterKey: Return (0x0D) with the 0x100 bit that
// marks the keypad's twin of a main-keyboard key; each platform face turns it into its own form.
//
// Attach it with machine.State<sim::InputStream>(). Any thread may queue.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

enum class MouseButton { Left, Right, Middle };

struct InputEvent {
    enum class Kind {
        Move,        // the pointer to (x, y)
        ButtonDown,  // `button` pressed where the pointer is
        ButtonUp,
        Wheel,       // `wheelDelta`: +120 for one notch away from the user, -120 toward
        KeyDown,     // `key` (virtual-key number) pressed
        KeyUp,
        Text,        // one UTF-16 unit typed, whatever the layout
        Wait,        // nothing but the pause
    };
    Kind kind = Kind::Wait;
    int32_t x = 0, y = 0;
    MouseButton button = MouseButton::Left;
    int32_t wheelDelta = 0;
    int key = 0;
    char16_t unit = 0;
    uint64_t pauseMs = 0;  // the clock advances this much before the event is routed
    bool repeat = false;   // KeyDown: made by the keyboard's repeat while the key is held
};

// The keypad's Enter key (Return's keypad twin).
constexpr int kKeypadEnterKey = 0x10D;

// How a held key repeats: the first repeat after `delayMs`, the next ones every `intervalMs`.
struct KeyRepeat {
    uint64_t delayMs = 500;
    uint64_t intervalMs = 33;
};

struct CursorPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const CursorPoint&, const CursorPoint&) = default;
};

class InputStream {
public:
    using Listener = std::function<void()>;

    // Queueing, from any thread. Each call queues its events behind everything queued before.
    void Queue(InputEvent event);
    void MoveTo(int32_t x, int32_t y, uint64_t pauseMs = 0);
    void ButtonDown(MouseButton button = MouseButton::Left, uint64_t pauseMs = 0);
    void ButtonUp(MouseButton button = MouseButton::Left, uint64_t pauseMs = 0);
    // Move to the point, press and release.
    void Click(int32_t x, int32_t y, MouseButton button = MouseButton::Left, uint64_t pauseMs = 0);
    void Wheel(int32_t delta, uint64_t pauseMs = 0);
    void KeyDown(int key, uint64_t pauseMs = 0);
    void KeyUp(int key, uint64_t pauseMs = 0);
    // Press and release.
    void Key(int key, uint64_t pauseMs = 0);
    // Press, hold for `holdMs` while the keyboard repeats the press as `repeat` says, release.
    void Hold(int key, uint64_t holdMs, KeyRepeat repeat = {}, uint64_t pauseMs = 0);
    // Each UTF-16 unit of the text as a Text event.
    void Type(std::u16string_view text, uint64_t pauseMs = 0);
    void Wait(uint64_t milliseconds);

    // Events queued and not yet taken by the platform.
    size_t Pending() const;
    // Nothing queued and the platform has no message of a routed event left to deliver.
    bool Idle() const;
    // Drops every queued event.
    void Clear();

    // The pointer's position: moved by routing, by the platform's SetCursorPos, or by a test.
    CursorPoint Cursor() const;
    void SetCursor(CursorPoint point);

    // For the platform face.
    // The next event, left in the stream.
    std::optional<InputEvent> Front() const;
    // Takes the next event out of the stream.
    std::optional<InputEvent> TakeFront();
    // Marks the front event's pause as spent (it stays first, its pause now 0).
    void SpendFrontPause();
    // How many routed messages wait in the platform's queues (kept by the platform; Idle reads it).
    void SetOutstanding(size_t count);
    // Called (without the stream's lock) after every Queue, so that a waiting thread looks.
    int Subscribe(Listener listener);
    void Unsubscribe(int token);

private:
    void Notify();

    mutable std::mutex mutex_;
    std::deque<InputEvent> events_;
    CursorPoint cursor_;
    size_t outstanding_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};

}  // namespace sim
