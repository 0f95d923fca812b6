#pragma once
// Test only (SETUPMAC_CHECK_DRAWING=1): the check that the program draws every change. After each
// pass of the main thread's run loop (as a run returns, and before it sleeps), the wizard's window
// and the running sheet's, once settled (no layout pass, view refresh or drawing they asked for
// still to come) and changed since they were last compared (an element's value, the focus or the
// pixels), are compared with a whole layout and drawing of their trees
// (scripted::CompareWithWholeDrawing). The machine's clock stands still while a window is
// compared, so that the program's timing is as without the check. The first difference is kept
// (its two drawings written as PNG into the folder given, when one is) and fails the run.
#include <memory>
#include <optional>
#include <string>

namespace sim {
class Clock;
}

namespace setupmac {

bool MacDrawingCheckRequested();

class MacDrawingCheckMode {
public:
    // `clockFactor`: how much faster than real time the machine's clock runs, restored after each
    // comparison.
    MacDrawingCheckMode(sim::Clock& clock, double clockFactor, std::string pictureFolder);
    ~MacDrawingCheckMode();
    MacDrawingCheckMode(const MacDrawingCheckMode&) = delete;
    MacDrawingCheckMode& operator=(const MacDrawingCheckMode&) = delete;

    // Watches the calling (main) thread's run loop until End.
    void Begin();
    void End();
    // How many windows were compared, and the first difference ("WINDOW after COMPARISON: ...").
    int Comparisons() const;
    const std::optional<std::string>& Difference() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace setupmac
