#pragma once
// Failure switches of the simulated machine. A stand-in function asks Take("RegSetValueExW")
// (its own name, or a finer point such as "CreateFileW:write") before doing its work; when a test
// has armed that point, the call fails with the armed error code instead.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Failures {
public:
    static constexpr int kAlways = -1;

    // Arms a point: the next `times` calls (or every call) fail with `error`, after `skip` calls succeed.
    void Fail(std::string_view point, uint32_t error, int times = kAlways, int skip = 0);
    void Clear(std::string_view point);
    void ClearAll();

    // Consulted by the stand-ins: the error to fail with, or nothing when the call goes on normally.
    std::optional<uint32_t> Take(std::string_view point);
    // How many times a point was consulted (armed or not), so tests can see that a call was made.
    int Calls(std::string_view point) const;

private:
    struct Switch {
        uint32_t error = 0;
        int times = kAlways;
        int skip = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, Switch, std::less<>> switches_;
    std::map<std::string, int, std::less<>> calls_;
};

}  // namespace sim
