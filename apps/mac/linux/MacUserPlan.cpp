/*
 * Turns a JSON plan into a map from page or sheet key to its answers, each answer being a list of
 * acts. Each act's shape is checked, and the first fault throws BadMacPlan naming the key.
 * ParseMacUserPlan walks the top-level object and skips note keys. It hands each act to
 * MacPlanAct, which checks the verb's argument and stores it in element or text.
 */
#include "apps/mac/linux/MacUserPlan.h"

#include <nlohmann/json.hpp>

namespace setupmac {

namespace {

// `where` is the plan key, put in front of every error. An act must have exactly one member, whose
// name is the verb.
MacUserAct MacPlanAct(const nlohmann::json& act, const std::string& where) {
    if (!act.is_object() || act.size() != 1) throw BadMacPlan(where + ": an act is an object of one verb");
    const std::string verb = act.begin().key();
    const nlohmann::json& value = act.begin().value();
    MacUserAct parsed{verb, {}, {}};
    if (verb == "click" || verb == "tick") {
        if (!value.is_string() || value.get<std::string>().empty())
            throw BadMacPlan(where + ": '" + verb + "' takes an element's Id or text");
        parsed.element = value.get<std::string>();
    } else if (verb == "type" || verb == "select") {
        if (!value.is_array() || value.size() != 2 || !value[0].is_string() || !value[1].is_string() ||
            value[0].get<std::string>().empty())
            throw BadMacPlan(where + ": '" + verb + "' takes [element, text]");
        parsed.element = value[0].get<std::string>();
        parsed.text = value[1].get<std::string>();
    } else if (verb == "wait") {
        // Only an unsigned integer passes, so negatives and fractions fail; 1500 is stored as the
        // text "1500".
        if (!value.is_number_unsigned() || value.get<uint64_t>() > 600000)
            throw BadMacPlan(where + ": 'wait' takes milliseconds (at most 600000)");
        parsed.text = std::to_string(value.get<uint64_t>());
    } else if (verb == "close") {
        // Close takes only an empty array and leaves element and text empty.
        if (!value.is_array() || !value.empty()) throw BadMacPlan(where + ": 'close' takes []");
    } else {
        throw BadMacPlan(where + ": unknown act '" + verb + "'");
    }
    return parsed;
}

}  // namespace

// The key must be longer than four characters, so ".sui" alone is not a sheet key, but
// "Prompt.sui" is.
bool IsSheetKey(const std::string& key) { return key.size() > 4 && key.compare(key.size() - 4, 4, ".sui") == 0; }

MacUserPlan ParseMacUserPlan(const std::string& json) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& error) {  // a syntax error, or a number out of range
        throw BadMacPlan(std::string("not JSON: ") + error.what());
    }
    if (!document.is_object()) throw BadMacPlan("a plan is an object of pages and sheets");
    MacUserPlan plan;
    for (const auto& [key, answers] : document.items()) {
        if (key.empty()) throw BadMacPlan("a key names a page or a sheet's file");
        // A note is skipped before its value is checked, so any JSON may follow it.
        if (key[0] == '_') continue;
        if (!answers.is_array()) throw BadMacPlan(key + ": a list of answers");
        MacUserAnswers parsed;
        for (const auto& answer : answers) {
            if (!answer.is_array()) throw BadMacPlan(key + ": each answer is a list of acts");
            std::vector<MacUserAct> acts;
            for (const auto& act : answer) acts.push_back(MacPlanAct(act, key));
            parsed.push_back(std::move(acts));
        }
        plan[key] = std::move(parsed);
    }
    return plan;
}

}  // namespace setupmac
