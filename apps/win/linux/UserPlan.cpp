/*
 * Turns a plan's JSON into its pages, each a list of answers and each answer a list of acts,
 * throwing BadPlan with the page's name at the first fault. ParseUserPlan walks pages and answers;
 * UserPlanAct checks one act by its verb and fills its element and text.
 */
#include "apps/win/linux/UserPlan.h"

#include <nlohmann/json.hpp>

namespace setupapp {

namespace {

// {"type": ["Network name", "Fernweh"]} gives verb "type", element "Network name", text "Fernweh";
// an object of two keys, or none, is refused.
UserAct UserPlanAct(const nlohmann::json& act, const std::string& where) {
    if (!act.is_object() || act.size() != 1) throw BadPlan(where + ": an act is an object of one verb");
    const std::string verb = act.begin().key();
    const nlohmann::json& value = act.begin().value();
    UserAct parsed{verb, {}, {}};
    if (verb == "click" || verb == "tick" || verb == "doubleclick" || verb == "answer") {
        if (!value.is_string())
            throw BadPlan(where + ": '" + verb + "' takes " + (verb == "answer" ? "a button's label" : "an element's name"));
        parsed.element = value.get<std::string>();
    } else if (verb == "type" || verb == "select") {
        if (!value.is_array() || value.size() != 2 || !value[0].is_string() || !value[1].is_string())
            throw BadPlan(where + ": '" + verb + "' takes [element name, " + (verb == "type" ? "text]" : "item]"));
        parsed.element = value[0].get<std::string>();
        parsed.text = value[1].get<std::string>();
    } else if (verb == "wait") {
        if (!value.is_number_unsigned()) throw BadPlan(where + ": 'wait' takes milliseconds");
        // The milliseconds are kept as decimal text: {"wait": 500} gives "500". -500 and 500.5 are
        // not unsigned numbers and are refused.
        parsed.text = std::to_string(value.get<uint64_t>());
    } else {
        throw BadPlan(where + ": unknown act '" + verb + "'");
    }
    return parsed;
}

}  // namespace

UserPlanPages ParseUserPlan(const std::string& json) {
    nlohmann::json document;
    // The text is read whole before any page is looked at, so a syntax fault anywhere fails the
    // plan.
    try {
        document = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& error) {
        // A syntax error, or a number out of range (out_of_range, not parse_error).
        throw BadPlan(std::string("not JSON: ") + error.what());
    }
    if (!document.is_object()) throw BadPlan("a plan is an object of pages");
    UserPlanPages pages;
    for (const auto& [page, answers] : document.items()) {
        // Keys starting with '_' or '$' are passed over without any check; an empty key is not,
        // and must hold a list like a page.
        if (!page.empty() && (page[0] == '_' || page[0] == '$')) continue;
        if (!answers.is_array()) throw BadPlan(page + ": a list of answers");
        UserPlanAnswers parsed;
        for (const auto& answer : answers) {
            if (!answer.is_array()) throw BadPlan(page + ": each answer is a list of acts");
            std::vector<UserAct> acts;
            // Each act is checked with the page's name as the place of a fault.
            for (const auto& act : answer) acts.push_back(UserPlanAct(act, page));
            parsed.push_back(std::move(acts));
        }
        // The map keeps pages ordered by name, not in the order of the file.
        pages[page] = std::move(parsed);
    }
    return pages;
}

}  // namespace setupapp
