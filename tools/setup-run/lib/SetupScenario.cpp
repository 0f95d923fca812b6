/*
 * Turns a scenario's JSON text into a Scenario. ParseScenario walks the top-level keys: "user",
 * "events", "expect", "model", "updateService" and "waitsFor" go to their loaders, and every other
 * key is copied unchecked into scenario.machine for the simulated machine to check when it loads.
 * Each loader checks shape and ranges and throws BadScenario through Bad, naming a dotted path
 * such as "events[2].at". A caller that needs "expect.routerState" reads the raw document with
 * ReadScenarioDocument and calls TakeExpectedRouterTexts before parsing, because LoadExpect would
 * reject that key as unknown.
 */
#include "tools/setup-run/lib/SetupScenario.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "host/input/InputFile.h"
#include "setup/engine/Setup.h"

namespace setuprun {

namespace {

using nlohmann::json;

// Every check ends here. The message names the section or the dotted path, e.g. "section
// 'events[0].count': must be a whole number from 0 to 1000". Because it is [[noreturn]], Act may
// end on a call to Bad without returning a value.
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
    throw BadScenario("section '" + where + "': " + what);
}

// An empty key is never a comment, so OnlyKeys reports it as unknown.
bool IsComment(const std::string& key) { return !key.empty() && (key[0] == '_' || key[0] == '$'); }

std::string Text(const json& value, const std::string& where) {
    if (!value.is_string()) Bad(where, "must be a text");
    return value.get<std::string>();
}

// A JSON float such as 1.0 is not a whole number here and is rejected. The bound includes both
// ends: with most = 1000, both 0 and 1000 pass and 1001 throws.
int64_t Count(const json& value, const std::string& where, int64_t most) {
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > most)
        Bad(where, "must be a whole number from 0 to " + std::to_string(most));
    return value.get<int64_t>();
}

// Only forbids keys; it requires none. Callers check the keys they need themselves.
void OnlyKeys(const json& object, const std::string& where, const std::set<std::string>& keys) {
    if (!object.is_object()) Bad(where, "must be an object");
    for (const auto& [key, value] : object.items())
        if (!keys.count(key) && !IsComment(key)) Bad(where, "unknown key '" + key + "'");
}

// The index becomes the key of user.answers. Elsewhere the result is thrown away and the call only
// proves the page name exists.
int32_t PageIndex(const std::string& name, const std::string& where) {
    const int32_t page = Setup::FindPageIndex(Sxi::String::FromUtf8(name.c_str()));
    if (page < 0) Bad(where, "unknown page '" + name + "'");
    return page;
}

headless::UserAct Act(const json& act, const std::string& where) {
    using headless::UserAct;
    if (act.is_string()) {
        const std::string word = act.get<std::string>();
        if (word == "next") return UserAct{UserAct::Next};
        if (word == "back") return UserAct{UserAct::Back};
        if (word == "cancel") return UserAct{UserAct::Cancel};
        Bad(where, "unknown act '" + word + "' (next, back, cancel or an object)");
    }
    // After the three words, an act must be an object with exactly one key, and that key picks the
    // kind.
    if (!act.is_object() || act.size() != 1) Bad(where, "an act is next, back, cancel or an object with one key");
    const std::string kind = act.begin().key();
    const json& value = act.begin().value();
    if (kind == "type") {
        // "type" holds one element-to-text pair, e.g. {"type": {"ConfigureLanSsid": "Home"}} gives
        // element "ConfigureLanSsid" and text "Home".
        if (!value.is_object() || value.size() != 1) Bad(where + ".type", "is {\"ELEMENT\": \"TEXT\"}");
        const std::string element = value.begin().key();
        const json& text = value.begin().value();
        return UserAct{UserAct::Type, element, Text(text, where + ".type." + element)};
    }
    if (kind == "tick") return UserAct{UserAct::Tick, Text(value, where + ".tick")};
    if (kind == "untick") return UserAct{UserAct::Untick, Text(value, where + ".untick")};
    // The number goes in the fourth field and both texts stay empty. It may be 0 to 100.
    if (kind == "select") return UserAct{UserAct::Select, "", "", static_cast<int32_t>(Count(value, where + ".select", 100))};
    Bad(where, "unknown act '" + kind + "'");
}

// The run's "user" section; the machine's user keys go back to the machine.
void LoadUser(const json& section, Scenario& scenario) {
    // Page names and the machine's own user keys share this object. The machine keys are collected
    // as they are, without checks, and every other non-comment key must be a page name.
    if (!section.is_object()) Bad("user", "must be an object");
    static const std::set<std::string> kMachineUserKeys = {"name", "fullName", "administrator", "elevated"};
    json machineUser = json::object();
    for (const auto& [key, answers] : section.items()) {
        if (IsComment(key)) continue;
        if (kMachineUserKeys.count(key)) {
            machineUser[key] = answers;
            continue;
        }
        const std::string where = "user." + key;
        const int32_t page = PageIndex(key, "user");
        if (!answers.is_array()) Bad(where, "is a list of answers, each a list of acts");
        // Answers are appended to the page's list in order. "EulaPage": ["next", [{"tick": "X"},
        // "next"]] gives two answers: [Next] and [Tick X, Next]. A lone act that is not in a list
        // becomes a one-act answer.
        std::vector<headless::UserAnswer>& list = scenario.user.answers[page];
        for (size_t i = 0; i < answers.size(); ++i) {
            const std::string item = where + "[" + std::to_string(i) + "]";
            const json& answer = answers[i];
            headless::UserAnswer acts;
            if (answer.is_array()) {
                for (size_t a = 0; a < answer.size(); ++a) acts.push_back(Act(answer[a], item + "[" + std::to_string(a) + "]"));
            } else {
                acts.push_back(Act(answer, item));
            }
            list.push_back(std::move(acts));
        }
    }
    // machine["user"] is set only when at least one machine key was present, so a "user" made only
    // of page answers leaves the machine without one.
    if (!machineUser.empty()) scenario.machine["user"] = machineUser;
}

// The Windows program's own events: a second start, a log-off, an order to end.
bool IsProgramEvent(const json& entry) {
    // Only the "do" value sorts an entry. Any other "do", including a misspelt one, falls through
    // to the router-event checks and gets their error message.
    if (!entry.is_object()) return false;
    auto what = entry.find("do");
    return what != entry.end() && what->is_string() &&
           (*what == "instance" || *what == "logoff" || *what == "close");
}

void LoadProgramEvent(const json& entry, const std::string& where, Scenario& scenario) {
    // OnlyKeys also proves the entry is an object, so the at("do") below cannot miss;
    // IsProgramEvent has already seen a text there.
    OnlyKeys(entry, where, {"at", "page", "do", "switches"});
    ProgramEvent event;
    event.what = entry.at("do").get<std::string>();
    // The two contains() results are equal when both keys or neither key is given, and either case
    // is an error.
    if (entry.contains("at") == entry.contains("page")) Bad(where, "has either \"at\" or \"page\"");
    if (auto v = entry.find("at"); v != entry.end()) event.atMs = static_cast<uint64_t>(Count(*v, where + ".at", 86400000));
    if (auto v = entry.find("page"); v != entry.end()) {
        event.page = Text(*v, where + ".page");
        // Checks the page name only; the event keeps the name and not the index.
        PageIndex(event.page, where + ".page");
    }
    if (auto v = entry.find("switches"); v != entry.end()) {
        if (event.what != "instance") Bad(where, "only \"instance\" takes \"switches\"");
        event.switches = Text(*v, where + ".switches");
    }
    scenario.programEvents.push_back(event);
}

// A file version: four numbers of 0 to 65535, with dots between them.
bool IsFileVersionText(const std::string& text) {
    if (std::count(text.begin(), text.end(), '.') != 3) return false;
    std::stringstream numbers(text);
    std::string part;
    for (int i = 0; i < 4; ++i) {
        std::getline(numbers, part, '.');
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(part) > 65535)
            return false;
    }
    return true;
}

void LoadUpdateService(const json& section, Scenario& scenario) {
    OnlyKeys(section, "updateService", {"offer", "faults", "junction"});
    UpdateServiceSettings settings;
    if (auto v = section.find("offer"); v != section.end()) {
        if (v->is_null()) {
            settings.offer.reset();
        } else {
            settings.offer = Text(*v, "updateService.offer");
            if (!IsFileVersionText(*settings.offer))
                Bad("updateService.offer", "is a version of four numbers (\"2.0.0.7\") or null");
        }
    }
    if (auto v = section.find("faults"); v != section.end()) {
        if (!v->is_array()) Bad("updateService.faults", "is a list of texts");
        for (const json& fault : *v) settings.faults.push_back(Text(fault, "updateService.faults"));
    }
    if (auto v = section.find("junction"); v != section.end()) settings.junction = Text(*v, "updateService.junction");
    // Even an empty "updateService" object engages the optional, with default settings.
    scenario.updateService = settings;
}

void LoadEvents(const json& section, Scenario& scenario) {
    // Entries keep their order. Program events go to their own list first, and everything else
    // must be a router event.
    if (!section.is_array()) Bad("events", "must be a list");
    for (size_t i = 0; i < section.size(); ++i) {
        const std::string where = "events[" + std::to_string(i) + "]";
        const json& spec = section[i];
        if (IsProgramEvent(spec)) {
            LoadProgramEvent(spec, where, scenario);
            continue;
        }
        OnlyKeys(spec, where, {"at", "after", "count", "do", "router", "ms"});
        RunEvent event;
        // Exactly one of "at" (0 to 86400000 ms) or "after" (an action name).
        if (spec.contains("at") == spec.contains("after")) Bad(where, "has either \"at\" or \"after\"");
        if (auto v = spec.find("at"); v != spec.end()) event.atMs = static_cast<uint64_t>(Count(*v, where + ".at", 86400000));
        if (auto v = spec.find("after"); v != spec.end()) event.afterAction = Text(*v, where + ".after");
        // "count" defaults to 1 and may be given as 0.
        if (auto v = spec.find("count"); v != spec.end()) event.count = static_cast<int>(Count(*v, where + ".count", 1000));
        if (!spec.contains("do")) Bad(where, "needs \"do\"");
        event.what = Text(spec.at("do"), where + ".do");
        if (event.what != "restart" && event.what != "drop-wifi" && event.what != "unplug-wan" && event.what != "plug-wan")
            Bad(where + ".do", "is restart, drop-wifi, unplug-wan, plug-wan, instance, logoff or close");
        if (!spec.contains("router")) Bad(where, "needs \"router\"");
        event.router = Text(spec.at("router"), where + ".router");
        if (auto v = spec.find("ms"); v != spec.end()) event.durationMs = static_cast<uint32_t>(Count(*v, where + ".ms", 86400000));
        // An "ms" of 0 counts as missing for drop-wifi. Other actions accept "ms" and do not check
        // it.
        if (event.what == "drop-wifi" && event.durationMs == 0) Bad(where, "drop-wifi needs \"ms\"");
        scenario.events.push_back(event);
    }
}

// Every key is optional, and an absent key leaves its expectation unset so the run does not
// compare it.
void LoadExpect(const json& section, Scenario& scenario) {
    OnlyKeys(section, "expect",
             {"result", "pages", "routers", "browser", "completeEvents", "internetConnected", "settingsFile", "desktop"});
    Expectations& expect = scenario.expect;
    if (auto v = section.find("result"); v != section.end()) expect.result = Text(*v, "expect.result");
    if (auto v = section.find("pages"); v != section.end()) {
        if (!v->is_array()) Bad("expect.pages", "is a list of page names");
        // Engaged before the loop, so "pages": [] means no pages are expected, which differs from
        // no "pages" key at all.
        expect.pages.emplace();
        for (size_t i = 0; i < v->size(); ++i) {
            const std::string name = Text((*v)[i], "expect.pages");
            PageIndex(name, "expect.pages");
            expect.pages->push_back(name);
        }
    }
    if (auto v = section.find("routers"); v != section.end()) {
        if (!v->is_object()) Bad("expect.routers", "is {\"ID\": \"factory\" | \"configured\"}");
        for (const auto& [id, state] : v->items()) {
            const std::string text = Text(state, "expect.routers." + id);
            if (text != "factory" && text != "configured") Bad("expect.routers." + id, "is factory or configured");
            expect.routers[id] = text;
        }
    }
    if (auto v = section.find("browser"); v != section.end()) {
        if (!v->is_array()) Bad("expect.browser", "is a list of addresses");
        expect.browser.emplace();
        for (const json& url : *v) expect.browser->push_back(Text(url, "expect.browser"));
    }
    if (auto v = section.find("desktop"); v != section.end()) {
        if (!v->is_array()) Bad("expect.desktop", "is a list of file names");
        expect.desktop.emplace();
        for (const json& name : *v) expect.desktop->push_back(Text(name, "expect.desktop"));
        // Sorted so the comparison with the run's desktop files does not depend on the order
        // written in the scenario.
        std::sort(expect.desktop->begin(), expect.desktop->end());
    }
    if (auto v = section.find("completeEvents"); v != section.end())
        expect.completeEvents = static_cast<int>(Count(*v, "expect.completeEvents", 100));
    if (auto v = section.find("internetConnected"); v != section.end()) {
        if (!v->is_boolean()) Bad("expect.internetConnected", "is true or false");
        expect.internetConnected = v->get<bool>();
    }
    if (auto v = section.find("settingsFile"); v != section.end()) {
        expect.settingsFile = Text(*v, "expect.settingsFile");
        // Only these three are accepted here, although a run's report can also say "differs".
        if (*expect.settingsFile != "matches" && *expect.settingsFile != "missing" && *expect.settingsFile != "kept")
            Bad("expect.settingsFile", "is matches, missing or kept");
    }
}

}  // namespace

Scenario ParseScenario(const std::string& text, const std::string& name, const std::filesystem::path& folder) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& error) {  // a syntax error, or a number out of range
        throw BadScenario(std::string("not JSON: ") + error.what());
    }
    if (!document.is_object()) throw BadScenario("a scenario is a JSON object");
    Scenario scenario;
    scenario.name = name;
    scenario.folder = folder;
    // Set before the loop, so a scenario with no machine keys still carries an empty object rather
    // than null.
    scenario.machine = json::object();
    // nlohmann::json keeps object keys sorted, so sections load in key order, not file order.
    // LoadUser's machine["user"] is not overwritten by another key, because "user" always goes to
    // LoadUser.
    for (const auto& [key, value] : document.items()) {
        if (key == "user") {
            LoadUser(value, scenario);
        } else if (key == "events") {
            LoadEvents(value, scenario);
        } else if (key == "expect") {
            LoadExpect(value, scenario);
        } else if (key == "model") {
            scenario.model = Text(value, "model");
            // Text already rejected non-text values. This adds the length rule of 1 to 32
            // characters.
            if (scenario.model.empty() || scenario.model.size() > 32) Bad("model", "a model name has 1 to 32 characters");
        } else if (key == "updateService") {
            LoadUpdateService(value, scenario);
        } else if (key == "waitsFor") {
            scenario.waitsFor = Text(value, "waitsFor");
        } else {
            scenario.machine[key] = value;
        }
    }
    return scenario;
}

namespace {

std::string ScenarioFileText(const std::filesystem::path& file) {
    std::string text, why;
    // A read failure becomes BadScenario with CannotRead's text, which names the file and the
    // reason.
    if (!hostinput::ReadInputFile(file.string(), text, why)) throw BadScenario(hostinput::CannotRead(file.string(), why));
    return text;
}

}  // namespace

Scenario LoadScenario(const std::filesystem::path& file) {
    // The name is the file name without its extension ("drop.json" gives "drop"), and relative
    // host files are later taken from the file's folder.
    return ParseScenario(ScenarioFileText(file), file.stem().string(), file.parent_path());
}

json ReadScenarioDocument(const std::filesystem::path& file) {
    try {
        return json::parse(ScenarioFileText(file));
    } catch (const json::exception& error) {  // a syntax error, or a number out of range
        // Unlike ParseScenario, this message starts with the file's path.
        throw BadScenario(file.string() + ": not JSON: " + error.what());
    }
}

ExpectedRouterTexts TakeExpectedRouterTexts(json& document) {
    ExpectedRouterTexts texts;
    // contains() is checked before operator[], so no "expect" key is ever inserted. A document
    // without an "expect" object yields no texts.
    if (!document.is_object() || !document.contains("expect") || !document["expect"].is_object()) return texts;
    json& expect = document["expect"];
    auto state = expect.find("routerState");
    if (state == expect.end()) return texts;
    if (!state->is_object()) Bad("expect.routerState", "is {\"ID\": [\"TEXT\", ...]}");
    for (const auto& [id, list] : state->items()) {
        if (!list.is_array()) Bad("expect.routerState." + id, "is a list of texts");
        for (const auto& text : list) {
            if (!text.is_string()) Bad("expect.routerState." + id, "is a list of texts");
            texts[id].push_back(text.get<std::string>());
        }
    }
    // Erased so that a later ParseScenario of this document does not reject "routerState" as an
    // unknown "expect" key. {"cv": ["ssid \"Home\""]} leaves texts["cv"] with that one text.
    expect.erase(state);
    return texts;
}

}  // namespace setuprun
