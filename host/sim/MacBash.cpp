// "/bin/bash" of the simulated Mac: runs scripts of the subset host/sim/MacBashScript.h parses, as
// the calling process's user. mkdir, chown, chmod, cp, rm and echo are built in and work on the Mac
// disk; any other command runs as a program of the machine (found in PATH) and is waited for.
//   bash -n SCRIPT          checks the script only
//   bash SCRIPT [ARGS...]   runs it: "$0" is the script, "$1".. the arguments
// A script outside the subset stops before it runs, with its line named, status 2.
// /bin/cp, /bin/rm, /bin/mkdir, /bin/chmod and /usr/sbin/chown are the same file tools as programs.
// A copy of a file that runs a program runs the same program.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/MacBashScript.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"

namespace sim {

namespace {

// The state one script run shares between its commands: the process facts are read once when bash
// starts, so every command uses that working folder, umask and set of credentials, and script
// names the file in every message.
struct BashRun {
    ProgramContext& context;
    MacDisk& disk;
    MacProcessFacts facts;
    std::string script;

    MacCredentials Who() const { return facts.Effective(); }
    // Every complaint goes to descriptor 2 as one line, "bash: SCRIPT: TEXT".
    void Say(const std::string& text) { context.Write(2, "bash: " + script + ": " + text + "\n"); }
};

// Reads one to four octal digits into a mode, e.g. "755" gives 7*64+5*8+5 = 493, that is 0755;
// "4755" is accepted, while "8", "u+x" or "12345" give nothing.
std::optional<uint32_t> BashMode(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    uint32_t mode = 0;
    for (char c : text) {
        if (c < '0' || c > '7') return std::nullopt;
        mode = mode * 8 + static_cast<uint32_t>(c - '0');
    }
    return mode;
}

std::optional<uint32_t> BashId(const MacIdentity& identity, const std::string& text, bool group) {
    if (text.empty()) return std::nullopt;
    // All-digit text of at most nine digits is used as a number as it stands (at most 999999999,
    // within uint32_t); anything else is looked up by name as a user or, with group set, as a
    // group.
    if (text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10) return std::stoul(text);
    if (group) {
        const MacGroup* found = identity.Group(text);
        return found ? std::optional<uint32_t>(found->gid) : std::nullopt;
    }
    const MacUser* found = identity.User(text);
    return found ? std::optional<uint32_t>(found->uid) : std::nullopt;
}

// Splits leading "-x" options off (until "--" or the first operand).
std::string BashOptions(std::vector<std::string>& words) {
    std::string options;
    size_t i = 1;
    // A lone "-" is one character long and so counts as an operand; "-pm" adds "pm", whose letters
    // callers test with find.
    while (i < words.size() && words[i].size() > 1 && words[i][0] == '-') {
        if (words[i] == "--") {
            ++i;
            break;
        }
        options += words[i].substr(1);
        ++i;
    }
    // Leaves words[0], the command name, followed only by operands.
    words.erase(words.begin() + 1, words.begin() + static_cast<std::ptrdiff_t>(i));
    return options;
}

int BashMkdir(BashRun& run, std::vector<std::string> words) {
    std::string options = BashOptions(words);
    uint32_t mode = 0777;
    bool parents = options.find('p') != std::string::npos;
    // With m among the options the mode is the first operand, e.g. "mkdir -p -m 700 a/b" gives
    // mode 0700 and the single path "a/b".
    if (options.find('m') != std::string::npos) {
        auto parsed = words.size() > 1 ? BashMode(words[1]) : std::nullopt;
        if (!parsed) return run.Say("mkdir: bad mode"), 1;
        mode = *parsed;
        words.erase(words.begin() + 1);
    }
    int status = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string path = words[i];
        if (parents) {
            // The search starts at index 1 so a leading "/" makes no empty prefix; for "a/b/c" it
            // makes "a" and "a/b" with 0777, stopping at the first error other than EEXIST, and
            // the last part is made below.
            for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
                int error = run.disk.MakeFolder(path.substr(0, slash), 0777, run.Who(), run.facts.umask, run.facts.cwd);
                if (error && error != EEXIST) break;
            }
        }
        int error = run.disk.MakeFolder(path, mode, run.Who(), run.facts.umask, run.facts.cwd);
        if (error == EEXIST && parents) error = 0;
        // MakeFolder is handed the umask, so an explicit -m mode is set again afterwards to hold
        // exactly as given.
        if (!error && options.find('m') != std::string::npos) {
            MacPath made = run.disk.Resolve(path, run.Who(), Follow::Last, run.facts.cwd);
            error = run.disk.ChangeMode(made, mode, run.Who());
        }
        if (error) {
            run.Say("mkdir: " + path + ": " + std::strerror(error));
            status = 1;
        }
    }
    return status;
}

int BashChmod(BashRun& run, std::vector<std::string> words) {
    BashOptions(words);
    // Needs a mode and at least one file; leading options are dropped unused.
    auto mode = words.size() > 2 ? BashMode(words[1]) : std::nullopt;
    if (!mode) return run.Say("chmod: usage: chmod MODE FILE..."), 1;
    int status = 0;
    for (size_t i = 2; i < words.size(); ++i) {
        MacPath path = run.disk.Resolve(words[i], run.Who(), Follow::Last, run.facts.cwd);
        // A path that failed to resolve reports its own error; one that resolved to nothing
        // reports ENOENT.
        int error = !path ? path.error : !path.exists ? ENOENT : run.disk.ChangeMode(path, *mode, run.Who());
        if (error) {
            run.Say("chmod: " + words[i] + ": " + std::strerror(error));
            status = 1;
        }
    }
    return status;
}

int BashChown(BashRun& run, std::vector<std::string> words) {
    BashOptions(words);
    if (words.size() < 3) return run.Say("chown: usage: chown USER[:GROUP] FILE..."), 1;
    const MacIdentity& identity = run.context.machine().State<MacIdentity>();
    std::string owner = words[1], group;
    // A colon splits "user:group"; with nothing after it, as in "root:", the group stays empty and
    // kKeepId is passed for it.
    if (size_t colon = owner.find(':'); colon != std::string::npos) {
        group = owner.substr(colon + 1);
        owner.resize(colon);
    }
    auto uid = BashId(identity, owner, false);
    auto gid = group.empty() ? std::optional<uint32_t>(MacDisk::kKeepId) : BashId(identity, group, true);
    if (!uid || !gid) return run.Say("chown: " + words[1] + ": invalid user or group"), 1;
    int status = 0;
    for (size_t i = 2; i < words.size(); ++i) {
        MacPath path = run.disk.Resolve(words[i], run.Who(), Follow::Last, run.facts.cwd);
        struct stat info {};
        // The host file's device and inode numbers, read with lstat so a final link is not
        // followed, name the node whose owner changes.
        int error = !path ? path.error : !path.exists || ::lstat(path.host.c_str(), &info) != 0 ? ENOENT : 0;
        if (!error) error = run.disk.ChangeOwnerOf(info.st_dev, info.st_ino, path.node, *uid, *gid, run.Who());
        if (error) {
            run.Say("chown: " + words[i] + ": " + std::strerror(error));
            status = 1;
        }
    }
    return status;
}

int BashCopy(BashRun& run, std::vector<std::string> words) {
    BashOptions(words);
    if (words.size() != 3) return run.Say("cp: usage: cp SOURCE TARGET"), 1;
    MacPath from = run.disk.Resolve(words[1], run.Who(), Follow::Last, run.facts.cwd);
    // A source that resolved but does not exist reports ENOENT; one that did not resolve reports
    // its own error.
    if (!from || !from.exists) return run.Say("cp: " + words[1] + ": " + std::strerror(from ? ENOENT : from.error)), 1;
    MacPath to = run.disk.Resolve(words[2], run.Who(), Follow::Last, run.facts.cwd);
    std::string folder = to.folderPath, name = to.name, target = words[2];
    // An existing folder as target takes the copy under the source's name, e.g. "cp tool
    // /usr/local/bin" makes "/usr/local/bin/tool"; any other existing target is unlinked first so
    // the copy replaces it.
    if (to.exists && to.node.IsFolder()) {
        folder = to.path;
        name = from.name;
        target = to.path + "/" + from.name;
    } else if (to.exists) {
        if (int error = run.disk.Unlink(words[2], run.Who(), run.facts.cwd))
            return run.Say("cp: " + words[2] + ": " + std::strerror(error)), 1;
    }
    MacPath into = run.disk.Resolve(folder, run.Who(), Follow::Last, run.facts.cwd);
    int error = !into ? into.error : !into.exists ? ENOENT : run.disk.Copy(from, into, name, run.Who());
    if (error) return run.Say("cp: " + words[2] + ": " + std::strerror(error)), 1;
    // The new path takes over the source's program binding, under the same path the copy was made
    // at.
    run.context.machine().State<MacProcesses>().CopyBinding(from.path, target);
    return 0;
}

int BashRemove(BashRun& run, std::vector<std::string> words) {
    std::string options = BashOptions(words);
    const bool force = options.find('f') != std::string::npos;
    const bool tree = options.find('r') != std::string::npos || options.find('R') != std::string::npos;
    int status = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        int error = tree ? run.disk.RemoveTree(words[i], run.Who(), run.facts.cwd)
                         : run.disk.Unlink(words[i], run.Who(), run.facts.cwd);
        // With -f only a missing path is forgiven; every other error still sets status 1.
        if (error == ENOENT && force) error = 0;
        if (error) {
            run.Say("rm: " + words[i] + ": " + std::strerror(error));
            status = 1;
        }
    }
    return status;
}

int BashProgram(BashRun& run, const std::vector<std::string>& words) {
    SpawnRequest request;
    request.path = words[0];
    request.searchPath = true;
    request.arguments = words;
    request.environment = run.context.environment();
    MacProcesses& processes = run.context.machine().State<MacProcesses>();
    uint32_t child = 0;
    if (int error = processes.Spawn(run.context.pid(), request, child)) {
        run.Say(words[0] + ": " + (error == ENOENT ? std::string("command not found") : std::strerror(error)));
        // A program not found gives the shell's 127; any other spawn error gives 126.
        return error == ENOENT ? 127 : 126;
    }
    uint32_t collected = 0;
    int status = 0;
    // Blocks until the child ends; a failed wait counts as status 1.
    if (processes.Wait(run.context.pid(), static_cast<int>(child), false, collected, status) != 0) return 1;
    // A wait status keeps a signal in its low seven bits and an exit code in the byte above, so
    // exit 3 (0x0300) gives 3 and a kill by signal 9 gives 128+9 = 137.
    return (status & 0x7F) ? 128 + (status & 0x7F) : (status >> 8) & 0xFF;
}

int BashCommand(BashRun& run, const std::vector<std::string>& words) {
    std::string name = words[0];
    // Only a "/bin/" prefix is stripped, so "/bin/rm" is the built-in rm while "/usr/bin/rm" runs
    // as a program; chown is also matched by its /usr/sbin path.
    if (name.rfind("/bin/", 0) == 0) name = name.substr(5);
    if (name == "mkdir") return BashMkdir(run, words);
    if (name == "chmod") return BashChmod(run, words);
    if (name == "chown" || words[0] == "/usr/sbin/chown") return BashChown(run, words);
    if (name == "cp") return BashCopy(run, words);
    if (name == "rm") return BashRemove(run, words);
    if (name == "echo") {
        std::string line;
        // Joins the operands with single spaces and adds a newline; no option is read, so "-n" is
        // printed.
        for (size_t i = 1; i < words.size(); ++i) line += (i > 1 ? " " : "") + words[i];
        run.context.Write(1, line + "\n");
        return 0;
    }
    return BashProgram(run, words);
}

// A case pattern matches only as "*" or as the exact text; no other wildcard is understood.
bool BashMatches(const std::string& pattern, const std::string& subject) { return pattern == "*" || pattern == subject; }

// Runs steps; true when the script ended (exit), with its status.
bool RunBashSteps(BashRun& run, const std::vector<BashStep>& steps, const std::vector<std::string>& parameters,
                  int& status) {
    for (const BashStep& step : steps) {
        run.context.CheckAlive();
        if (step.kind == BashStep::Kind::Exit) {
            status = step.exitCode;
            return true;
        }
        if (step.kind == BashStep::Kind::Case) {
            const std::string subject = step.subject.Expand(parameters);
            // Only the first arm with a matching pattern runs, and an exit inside it ends the
            // whole script.
            for (const BashArm& arm : step.arms) {
                bool hit = false;
                for (const std::string& pattern : arm.patterns) hit = hit || BashMatches(pattern, subject);
                if (!hit) continue;
                if (RunBashSteps(run, arm.steps, parameters, status)) return true;
                break;
            }
            continue;
        }
        std::vector<std::string> words;
        for (const BashWord& word : step.words) words.push_back(word.Expand(parameters));
        // A command whose first word expands to nothing, such as "$3" with only two parameters, is
        // not run and gives 127.
        status = words.empty() || words[0].empty() ? 127 : BashCommand(run, words);
        // exitCode holds N only on commands parsed with "|| exit N"; when such a command fails the
        // script ends with N in place of the command's own status.
        if (status != 0 && step.exitCode >= 0) {
            status = step.exitCode;
            return true;
        }
    }
    return false;
}

int Bash(ProgramContext& context) {
    std::vector<std::string> arguments = context.arguments();
    // -n is recognised only as the first argument.
    bool checkOnly = arguments.size() > 1 && arguments[1] == "-n";
    if (checkOnly) arguments.erase(arguments.begin() + 1);
    if (arguments.size() < 2) {
        context.Write(2, "bash: only scripts are run: bash [-n] SCRIPT [ARGUMENTS...]\n");
        return 2;
    }
    MacProcesses& processes = context.machine().State<MacProcesses>();
    BashRun run{context, context.machine().State<MacDisk>(), processes.Facts(context.pid()), arguments[1]};
    MacPath file = run.disk.Resolve(run.script, run.Who(), Follow::Last, run.facts.cwd);
    // The script is read only if it resolves to an existing regular file the caller may read; a
    // folder or unreadable file gives 127.
    auto text = file && file.exists && file.node.IsFile() && MacDisk::Allowed(file.node, run.Who(), kMacRead)
                    ? run.disk.ReadFile(file.path)
                    : std::nullopt;
    if (!text) {
        context.Write(2, "bash: " + run.script + ": cannot read the script\n");
        return 127;
    }
    BashScript script = ParseBashScript(*text);
    if (!script.error.empty()) {
        run.Say(script.error);
        return 2;
    }
    if (checkOnly) return 0;
    // arguments[0] names bash itself, so parameters start at the script path, which becomes $0.
    std::vector<std::string> parameters(arguments.begin() + 1, arguments.end());
    int status = 0;
    // When no exit runs, bash returns the status of the last command run, or 0 if none ran.
    RunBashSteps(run, script.steps, parameters, status);
    return status;
}

// The same file tools as programs of their own, for callers that run them without a shell.
int FileTool(ProgramContext& context) {
    std::vector<std::string> words = context.arguments();
    if (words.empty()) return 1;
    // words[0] is the tool path, so BashCommand picks the tool by it and messages name it where a
    // script name would stand.
    BashRun run{context, context.machine().State<MacDisk>(),
                context.machine().State<MacProcesses>().Facts(context.pid()), words[0]};
    return BashCommand(run, words);
}

// Registers bash and the five file tools when this file's statics are initialised.
[[maybe_unused]] const bool kBashInstalled = [] {
    MacProcesses::AddStandardProgram("/bin/bash", &Bash);
    for (const char* tool : {"/bin/cp", "/bin/rm", "/bin/mkdir", "/bin/chmod", "/usr/sbin/chown"})
        MacProcesses::AddStandardProgram(tool, &FileTool);
    return true;
}();

}  // namespace

}  // namespace sim
