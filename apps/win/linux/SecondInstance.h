#pragma once
// A second start of the program while the first runs ("events": {"do": "instance"}). Each instance
// is a process with its own library state, so the second runs in a process of its own: this entry
// started again with --second-instance. Its computer is the scenario's (without the routers and the
// internet, which the first serves), and what it meets of the first there is the first's: the named
// mutexes the first holds, and a listener window of the first's class owned by a stand-in of the
// first process. What the second does to that window (the allowance to take the foreground, the
// message that wakes it) is carried back over a pipe and done to the real first instance, as the
// system carries it between processes.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace setupapp {

// The first instance's side: starts the second with the switches and relays what it does; waits
// for it to end. Answers the report line ("event instance: exit 1, ...").
std::string StartSecondInstance(const nlohmann::json& machineSections, const std::string& switches);

// The second instance's process (main with --second-instance first): its exit code.
int RunSecondInstance(int argc, char** argv);

}  // namespace setupapp
