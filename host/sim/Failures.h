#pragma once
// Failure switches of the simulated machine. A stand-in function asks Take("RegSetValueExW")
// (its own name, or a finer point such as "CreateFileW:write") before doing its work; when a test
// has armed that point, the call fails with the armed error code instead.
//
// A test that arms a switch expects that path to run: a switch that never fires (it was cleared,
// armed anew, or still armed when the machine ends) is a fault of the test, and the machine's end
// reports it by name (ReportUnfired). A switch whose not firing is legitimate is marked optional.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Failures {
public:
    static constexpr int kAlways = -1;

    // Arms a point: the next `times` calls (or every call) fail with `error`, after `skip` calls succeed.
    void Fail(std::string_view point, uint32_t error, int times = kAlways, int skip = 0);
    // The armed point may end without firing (a path the test allows but does not require).
    void MarkOptional(std::string_view point);
    void Clear(std::string_view point);
    void ClearAll();

    // Consulted by the stand-ins: the error to fail with, or nothing when the call goes on normally.
    std::optional<uint32_t> Take(std::string_view point);
    // How many times a point was consulted (armed or not), so tests can see that a call was made.
    int Calls(std::string_view point) const;

    // For tests that act at every moment of a run, as another program would meanwhile: the watcher
    // is called with the point's name whenever a stand-in consults one, on the consulting thread,
    // before the call does its work and before its switch is asked; not from inside itself (the
    // calls it makes are not moments of their own). Null removes it.
    using Watcher = std::function<void(std::string_view point)>;
    void SetWatcher(Watcher watcher);

    // The points armed without being optional that never fired: those cleared or armed anew
    // before firing, then those still armed. Empty when every switch did its work.
    std::vector<std::string> Unfired() const;
    // Called when the machine ends: with unfired switches, names them on standard error and ends
    // the process with a failure (the test that armed them expected their path to run).
    void ReportUnfired() const;

private:
    struct Switch {
        uint32_t error = 0;
        int times = kAlways;
        int skip = 0;
        bool fired = false;
        bool optional = false;
    };
    // Keeps a switch that goes away without having fired (mutex_ held).
    void Retire(const std::string& point, const Switch& retired);

    mutable std::mutex mutex_;
    std::shared_ptr<const Watcher> watcher_;
    std::map<std::string, Switch, std::less<>> switches_;
    std::map<std::string, int, std::less<>> calls_;
    std::vector<std::string> unfired_;
};

}  // namespace sim
