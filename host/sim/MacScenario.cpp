// Scenario sections of a Mac machine (the others are in host/sim/Scenario.cpp):
//   "mac":        {"timeZone": "Europe/Berlin", "consoleUser": "anna", "architecture": "intel" | "ppc",
//                  "users": [{"name", "uid", "gid", "fullName", "home", "shell", "administrator"}],
//                  "groups": [{"name", "gid", "members": ["anna"]}]}
//   "macProcess": {"executablePath", "uid", "euid", "gid", "egid", "umask": "022", "cwd",
//                  "environment": {"NAME": "value" | null}, "debuggerAttached": true}   (the program itself)
//   "macVolumes": {"Stick": {"host": "relative/or/absolute/host/folder", "bsdName": "disk2s1"}}
//   "macFiles":   {"/path": "text" | {"text" | "hostFile" | "plist": {...JSON...} | "folder": true |
//                  "link": "target", "mode": "0644", "owner": "anna" | 501, "group": "staff" | 20,
//                  "locked": true} | {"absent": true}}   (absent: the fresh disk's file or folder is
//                  taken away, such as /Library/PrivilegedHelperTools, which older systems lack)
// Users and groups come before the disk is laid out, so new users get their homes.
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Processes.h"
#include "host/sim/PropertyList.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"

namespace sim {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Every load error in this file ends in a ScenarioError with the message, which stops the setup of
// the machine.
[[noreturn]] void MacScenarioFail(const std::string& what) { throw ScenarioError(what); }

// Guards the sections and items that are read with find, items or value.
void RequireObject(const json& value, const char* what) {
    if (!value.is_object()) MacScenarioFail(std::string(what) + " must be an object");
}

// "0644", "644" or 420.
uint32_t Mode(const json& value) {
    // A number is used as the mode as it stands. Text must be all octal digits and is read in base
    // 8, so "0644" and "644" both give 420, while "" or "0x1A4" fail.
    if (value.is_number_unsigned()) return value.get<uint32_t>();
    std::string text = value.get<std::string>();
    if (text.empty() || text.find_first_not_of("01234567") != std::string::npos) MacScenarioFail("mode '" + text + "' is not octal");
    return static_cast<uint32_t>(std::stoul(text, nullptr, 8));
}

uint32_t UserId(const MacIdentity& identity, const json& value) {
    // A number is used as the uid directly. A name must belong to a user the identity already
    // holds, such as one added by the earlier "mac" section.
    if (value.is_number_unsigned()) return value.get<uint32_t>();
    const MacUser* user = identity.User(value.get<std::string>());
    if (!user) MacScenarioFail("unknown user '" + value.get<std::string>() + "'");
    return user->uid;
}

uint32_t GroupId(const MacIdentity& identity, const json& value) {
    // Same as UserId, for groups.
    if (value.is_number_unsigned()) return value.get<uint32_t>();
    const MacGroup* group = identity.Group(value.get<std::string>());
    if (!group) MacScenarioFail("unknown group '" + value.get<std::string>() + "'");
    return group->gid;
}

void LoadMac(Machine& machine, const json& section, const ScenarioContext&) {
    RequireObject(section, "mac");
    MacIdentity& identity = machine.State<MacIdentity>();
    std::vector<std::string> added;
    // Groups load before users, so a user's "gid" can name a group from the same section. Users
    // load before the console user, so it can name one of them.
    if (auto groups = section.find("groups"); groups != section.end()) {
        for (const json& item : *groups) {
            RequireObject(item, "a group");
            identity.AddGroup(MacGroup{item.at("name").get<std::string>(), item.at("gid").get<uint32_t>(),
                                       item.value("members", std::vector<std::string>{})});
        }
    }
    if (auto users = section.find("users"); users != section.end()) {
        for (const json& item : *users) {
            RequireObject(item, "a user");
            MacUser user;
            user.name = item.at("name").get<std::string>();
            user.uid = item.at("uid").get<uint32_t>();
            // Without a "gid", the user goes into MacIdentity::kStaff.
            user.gid = item.contains("gid") ? GroupId(identity, item.at("gid")) : MacIdentity::kStaff;
            user.fullName = item.value("fullName", std::string());
            // The default home comes from the name: "anna" gives "/Users/anna".
            user.home = item.value("home", "/Users/" + user.name);
            user.shell = item.value("shell", std::string("/bin/bash"));
            identity.AddUser(user, item.value("administrator", false));
            added.push_back(user.name);
        }
    }
    if (auto console = section.find("consoleUser"); console != section.end()) {
        std::string name = console->get<std::string>();
        // An empty name is accepted without a lookup.
        if (!name.empty() && !identity.User(name)) MacScenarioFail("unknown console user '" + name + "'");
        identity.consoleUser = name;
    }
    if (auto architecture = section.find("architecture"); architecture != section.end()) {
        const std::string name = architecture->get<std::string>();
        if (name != "intel" && name != "ppc") MacScenarioFail("architecture is \"intel\" or \"ppc\", not '" + name + "'");
        // The architecture is kept as a number: "ppc" gives 2 and "intel" gives 10.
        identity.architecture = name == "ppc" ? 2 : 10;
    }
    if (auto zone = section.find("timeZone"); zone != section.end()) {
        if (!SetMacTimeZone(machine, zone->get<std::string>())) MacScenarioFail("unknown time zone '" + zone->get<std::string>() + "'");
    }
    // Homes are made last, after every identity change, and only for the users this section added.
    if (!added.empty()) {
        MacDisk& disk = machine.State<MacDisk>();
        for (const std::string& name : added) MakeMacHome(disk, machine, *identity.User(name));
    }
}

void LoadMacProcess(Machine& machine, const json& section, const ScenarioContext&) {
    RequireObject(section, "macProcess");
    const MacIdentity& identity = machine.State<MacIdentity>();
    Processes& table = machine.State<Processes>();
    MacProcesses& processes = machine.State<MacProcesses>();
    if (auto path = section.find("executablePath"); path != section.end()) {
        // Sets the process table's own path and also makes a program file at that path on the
        // disk.
        table.SetOwnPath(path->get<std::string>());
        MakeMacProgramFile(machine.State<MacDisk>(), path->get<std::string>());
    }
    // Only the keys present change the process's current facts, which are written back whole at
    // the end.
    MacProcessFacts facts = processes.Facts(table.OwnId());
    // "uid" sets the real and the effective ids. Because "euid" is read afterwards, {"uid": 501,
    // "euid": 0} gives uid 501 and euid 0. The same holds for "gid" and "egid".
    if (auto uid = section.find("uid"); uid != section.end()) facts.uid = facts.euid = UserId(identity, *uid);
    if (auto euid = section.find("euid"); euid != section.end()) facts.euid = UserId(identity, *euid);
    if (auto gid = section.find("gid"); gid != section.end()) facts.gid = facts.egid = GroupId(identity, *gid);
    if (auto egid = section.find("egid"); egid != section.end()) facts.egid = GroupId(identity, *egid);
    // Only the permission bits are kept: "022" gives 18, and "7777" gives 0777.
    if (auto umask = section.find("umask"); umask != section.end()) facts.umask = Mode(*umask) & 0777;
    if (auto cwd = section.find("cwd"); cwd != section.end()) facts.cwd = cwd->get<std::string>();
    if (auto traced = section.find("debuggerAttached"); traced != section.end()) facts.traced = traced->get<bool>();
    if (auto environment = section.find("environment"); environment != section.end()) {
        RequireObject(*environment, "environment");
        for (auto& [name, value] : environment->items()) {
            std::string prefix = name + "=";
            // Every entry starting with "NAME=" is dropped first, so a given name replaces its
            // entry instead of adding a duplicate. A null value leaves it removed: {"PATH": null}
            // drops "PATH=/usr/bin".
            std::erase_if(facts.environment, [&](const std::string& v) { return v.rfind(prefix, 0) == 0; });
            if (!value.is_null()) facts.environment.push_back(name + "=" + value.get<std::string>());
        }
    }
    processes.SetFacts(table.OwnId(), facts);
}

void LoadMacVolumes(Machine& machine, const json& section, const ScenarioContext& context) {
    RequireObject(section, "macVolumes");
    MacDisk& disk = machine.State<MacDisk>();
    for (auto& [name, item] : section.items()) {
        RequireObject(item, "a volume");
        // The host folder defaults to the volume's name. A relative one is taken from the
        // scenario's base folder, or from the machine's root if there is none. With no base
        // folder, {"Stick": {}} mounts machine.root()/"Stick".
        fs::path host = item.value("host", name);
        if (host.is_relative()) host = context.baseFolder.empty() ? machine.root() / host : context.baseFolder / host;
        disk.Mount(name, host, item.value("bsdName", std::string()));
    }
}

void LoadMacFiles(Machine& machine, const json& section, const ScenarioContext& context) {
    RequireObject(section, "macFiles");
    const MacIdentity& identity = machine.State<MacIdentity>();
    MacDisk& disk = machine.State<MacDisk>();
    for (auto& [path, item] : section.items()) {
        if (path.empty() || path[0] != '/') MacScenarioFail("'" + path + "' is not a full Mac path");
        // A plain string writes that text with default options.
        if (item.is_string()) {
            disk.WriteFile(path, item.get<std::string>());
            continue;
        }
        RequireObject(item, "a file");
        if (item.value("absent", false)) {
            // The whole tree is removed with empty credentials; a path that is already missing
            // (ENOENT) is not an error.
            if (int error = disk.RemoveTree(path, MacCredentials{}); error != 0 && error != ENOENT)
                MacScenarioFail("'" + path + "' could not be taken away");
            continue;
        }
        MacNodeOptions options;
        if (auto mode = item.find("mode"); mode != item.end()) options.mode = Mode(*mode);
        if (auto owner = item.find("owner"); owner != item.end()) options.uid = UserId(identity, *owner);
        if (auto group = item.find("group"); group != item.end()) options.gid = GroupId(identity, *group);
        options.locked = item.value("locked", false);
        // The first of folder, link, plist and hostFile that is present wins; text, empty if
        // missing, comes last.
        if (item.value("folder", false)) {
            disk.CreateFolder(path, options);
        } else if (auto link = item.find("link"); link != item.end()) {
            disk.CreateLink(path, link->get<std::string>(), options);
        } else if (auto plist = item.find("plist"); plist != item.end()) {
            disk.WriteFile(path, WritePlistXml(fields::PropertyList(*plist, "plist")), options);
        } else if (auto hostFile = item.find("hostFile"); hostFile != item.end()) {
            disk.WriteFile(path, ReadScenarioHostFile(hostFile->get<std::string>(), context), options);
        } else {
            disk.WriteFile(path, item.value("text", std::string()), options);
        }
    }
}

// The ranks put "mac", then "macProcess", right after the identity step, so the process's owners
// can name users added by "mac". "macVolumes" comes just before "macFiles", which takes the disk's
// rank.
const ScenarioSection kMacSection("mac", LoadMac, SectionOrder::kIdentity + 1);
const ScenarioSection kMacProcessSection("macProcess", LoadMacProcess, SectionOrder::kIdentity + 2);
const ScenarioSection kMacVolumesSection("macVolumes", LoadMacVolumes, SectionOrder::kDisk - 1);
const ScenarioSection kMacFilesSection("macFiles", LoadMacFiles, SectionOrder::kDisk);

}  // namespace

}  // namespace sim
