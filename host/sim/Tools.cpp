/*
 * Runs the simulated machine's programs as functions rather than as host processes. Tools keeps
 * programs by upper-cased full path and, as a fallback, by upper-cased file name. It also keeps
 * per-file-name behaviours set from a scenario's "tools" section, and one mutex guards these maps
 * and the run log. Run logs each start and picks the program and behaviour under the lock, then
 * works outside it: it floods standard error and output, hangs or returns a fixed exit code when
 * told to, and otherwise calls the program. SplitCommandLine turns a command line into the
 * arguments a program reads.
 */
#include "host/sim/Tools.h"

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/PeImage.h"
#include "host/sim/Scenario.h"

namespace sim {

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    size_t at = 0;
    // The program name: no escapes, only quotes.
    std::string program;
    // A quoted program name ends at the next quote, and without one it takes the rest of the line;
    // backslashes are copied as they stand here.
    if (at < line.size() && line[at] == '"') {
        size_t close = line.find('"', at + 1);
        program = std::string(line.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
        at = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') program.push_back(line[at++]);
    }
    // The program name is always the first element, even when empty, so an empty line gives a
    // single empty string.
    arguments.push_back(program);
    for (;;) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) break;
        std::string argument;
        bool quoted = false;
        while (at < line.size()) {
            char c = line[at];
            // A run of backslashes is counted and judged by what follows it: three backslashes
            // then a quote give one backslash and a literal quote, and the argument goes on; four
            // give two backslashes and leave the quote to open or close quoting.
            if (c == '\\') {
                size_t count = 0;
                while (at < line.size() && line[at] == '\\') ++count, ++at;
                if (at < line.size() && line[at] == '"') {
                    argument.append(count / 2, '\\');
                    if (count % 2) {
                        argument.push_back('"');
                        ++at;
                    }
                } else {
                    argument.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside a quoted part "" is one literal quote and quoting stays on, so "a ""b""
                // c" yields a "b" c as one argument.
                if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                    argument.push_back('"');
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            // Whitespace ends an argument only outside quotes, and a quote mark itself never ends
            // one, so ab"c d"e is the single argument abc de.
            if (!quoted && (c == ' ' || c == '\t')) break;
            argument.push_back(c);
            ++at;
        }
        // Pushed even when empty, so "" on its own yields an empty argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

Tools::Tools(Machine& machine) : machine_(machine) {
    const std::string system = machine.Folder("system");
    Register(system + "\\netsh.exe", RunNetsh);
    Register(system + "\\ipconfig.exe", RunIpconfig);
    Register(system + "\\arp.exe", RunArp);
    Register(system + "\\PING.EXE", RunPing);
}

std::string Tools::Key(std::string_view path) const {
    // Resolving first lets spellings that the disk resolves to one file share a key; a path it
    // cannot resolve is keyed by its text as given.
    ResolvedPath resolved = machine_.disk().Resolve(path);
    return AsciiUpper(resolved ? resolved.machine : std::string(path));
}

void Tools::Register(std::string_view path, ToolProgram program) {
    // An existing file is left untouched; otherwise a stub executable is written so that the
    // program also exists on disk. This happens before the lock is taken.
    if (!machine_.disk().Exists(path))
        machine_.disk().WriteFile(path, MakeExecutableImage(MakeVersionResource({6, 1, 7601, 17514})));
    std::lock_guard lock(mutex_);
    programs_[Key(path)] = std::move(program);
}

void Tools::RegisterByFileName(std::string_view fileName, ToolProgram program) {
    std::lock_guard lock(mutex_);
    byFileName_[AsciiUpper(fileName)] = std::move(program);
}

const ToolProgram* Tools::FindLocked(std::string_view path) const {
    if (auto it = programs_.find(Key(path)); it != programs_.end()) return &it->second;
    const std::string_view fileName = path.substr(path.find_last_of('\\') == std::string_view::npos ? 0 : path.find_last_of('\\') + 1);
    // A file-name program applies only when the path has no program of its own and the file
    // exists.
    if (auto it = byFileName_.find(AsciiUpper(fileName)); it != byFileName_.end() && machine_.disk().Exists(path))
        return &it->second;
    return nullptr;
}

bool Tools::IsProgram(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return FindLocked(path) != nullptr;
}

void Tools::SetBehaviour(std::string_view fileName, ToolBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviours_[AsciiUpper(fileName)] = behaviour;
}

uint32_t Tools::Run(ToolRun& run) {
    ToolProgram program;
    ToolBehaviour behaviour;
    {
        std::lock_guard lock(mutex_);
        // Logged before anything else, so a run with no program or a hanging behaviour still shows
        // in Log.
        log_.push_back(ToolLogEntry{run.path, run.commandLine, run.arguments});
        // Program and behaviour are copied and used after the lock is released, so a long or
        // hanging run never blocks lookups, registration or other runs.
        if (const ToolProgram* found = FindLocked(run.path)) program = *found;
        std::string fileName = run.path.substr(run.path.find_last_of('\\') + 1);
        if (auto it = behaviours_.find(AsciiUpper(fileName)); it != behaviours_.end()) behaviour = it->second;
    }
    // Large outputs go out in pieces, so that a full pipe holds the writer back.
    auto flood = [&](int stream, uint64_t bytes, char fill) {
        // For 70000 bytes this writes 68 pieces of 1024 and one of 368; a failed write ends the
        // flood of that stream.
        const std::string chunk(1024, fill);
        for (uint64_t left = bytes; left > 0;) {
            uint64_t piece = std::min<uint64_t>(left, chunk.size());
            if (!run.write(stream, std::string_view(chunk).substr(0, piece))) return;
            left -= piece;
        }
    };
    flood(2, behaviour.stderrBytes, 'e');
    flood(1, behaviour.stdoutBytes, 'o');
    // A hanging tool returns 0 only once the process is ended from outside; exitCode and the
    // program are never reached.
    if (behaviour.hang) {
        run.waitUntilEnded();
        return 0;
    }
    // A set exit code replaces the program entirely, after any flood; a path with no program exits
    // with 1.
    if (behaviour.exitCode) return *behaviour.exitCode;
    return program ? program(run) : 1;
}

std::vector<ToolLogEntry> Tools::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void Tools::ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

namespace {

using nlohmann::json;

void LoadSimTools(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_object()) throw ScenarioError("tools: must be an object of tools by file name");
    Tools& tools = machine.State<Tools>();
    for (auto& [name, spec] : section.items()) {
        // Keys that are empty or begin with an underscore are skipped.
        if (name.empty() || name[0] == '_') continue;
        const std::string field = "tools." + name;
        // A bare file name of at least five characters ending in .exe in any case; x.exe is the
        // shortest accepted.
        if (name.find('\\') != std::string::npos || name.size() < 5 || AsciiUpper(name.substr(name.size() - 4)) != ".EXE")
            throw ScenarioError(field + ": a tool is named by its file name (netsh.exe)");
        if (!spec.is_object()) throw ScenarioError(field + ": must be an object");
        ToolBehaviour behaviour;
        // Only the four known keys with their JSON types are taken, and exitCode must be a
        // non-negative integer; anything else throws.
        for (auto& [key, value] : spec.items()) {
            if (key == "exitCode" && value.is_number_unsigned())
                behaviour.exitCode = value.get<uint32_t>();
            else if (key == "hang" && value.is_boolean())
                behaviour.hang = value.get<bool>();
            else if (key == "stdoutBytes" && value.is_number_unsigned())
                behaviour.stdoutBytes = value.get<uint64_t>();
            else if (key == "stderrBytes" && value.is_number_unsigned())
                behaviour.stderrBytes = value.get<uint64_t>();
            else
                throw ScenarioError(field + "." + key + ": not a field of a tool, or of the wrong type");
        }
        // Keyed upper-cased, so names differing only in case replace one another.
        tools.SetBehaviour(name, behaviour);
    }
}

ScenarioSection simToolsSection("tools", &LoadSimTools, SectionOrder::kDevices + 2);

}  // namespace

}  // namespace sim
