/*
 * Turns the text of an input script into ScriptStep records, line by line, and stops at the first
 * unknown or malformed line with a "line N: ..." message in `error`. The first word of a line
 * picks the step. Steps that take quoted texts go through ParseQuotedList: type, expect, drag,
 * choose, and click or move when a quote follows the command. The other steps split the line on
 * blanks and check their words with ParseInt and ParseKey, which looks names up in the table
 * KeyNames builds once. Quoted texts become UTF-16 for the step's text, name and target, and steps
 * pushed before a failing line stay in `steps`.
 */
#include "tools/sui-window/InputScript.h"

#include <charconv>
#include <map>
#include <sstream>

#include "host/sim/Utf16.h"

namespace suiwindow {

namespace {

// The machine's virtual-key numbers (host/sim/InputStream.h), which both faces map to their keys.
enum ScriptKey : int {
    kScriptBack = 0x08, kScriptTab = 0x09, kScriptReturn = 0x0D, kScriptShift = 0x10, kScriptControl = 0x11,
    kScriptAlt = 0x12, kScriptEscape = 0x1B, kScriptSpace = 0x20, kScriptEnd = 0x23, kScriptHome = 0x24,
    kScriptLeft = 0x25, kScriptUp = 0x26, kScriptRight = 0x27, kScriptDown = 0x28, kScriptDelete = 0x2E,
    kScriptCommand = 0x5B, kScriptF1 = 0x70,
    kScriptKeypadEnter = 0x10D,  // Return with the input stream's keypad bit
};

// Built on the first call and shared after that. The names are uppercase because ParseKey
// uppercases a word before looking it up. Letters and digits map to their own character code, so
// "A" is 65 and "7" is 55.
const std::map<std::string, int>& KeyNames() {
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> n{{"TAB", kScriptTab},         {"ENTER", kScriptReturn},    {"RETURN", kScriptReturn},
                                     {"ESCAPE", kScriptEscape},   {"ESC", kScriptEscape},      {"SPACE", kScriptSpace},
                                     {"BACKSPACE", kScriptBack},  {"DELETE", kScriptDelete},   {"LEFT", kScriptLeft},
                                     {"RIGHT", kScriptRight},     {"UP", kScriptUp},           {"DOWN", kScriptDown},
                                     {"HOME", kScriptHome},       {"END", kScriptEnd},         {"SHIFT", kScriptShift},
                                     {"CTRL", kScriptControl},    {"ALT", kScriptAlt},         {"CMD", kScriptCommand},
                                     {"KEYPAD_ENTER", kScriptKeypadEnter}};
        // F1 is 0x70, so "F12" becomes 0x70 + 11 = 0x7B.
        for (int i = 1; i <= 12; ++i) n["F" + std::to_string(i)] = kScriptF1 + i - 1;
        for (char c = 'A'; c <= 'Z'; ++c) n[std::string(1, c)] = c;
        for (char c = '0'; c <= '9'; ++c) n[std::string(1, c)] = c;
        return n;
    }();
    return names;
}

// Decimal only. A leading '-' is taken, but a '+' or a blank is not. The whole word must be used,
// so "12ms" fails, and a value past int64_t gives an error code, so it fails too.
bool ParseInt(const std::string& word, int64_t& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc{} && end == word.data() + word.size();
}

// The word is uppercased first, so "shift+tab" works. It is split at each '+' and every part must
// be a known name, so an empty part as in "CTRL+" fails. For "ctrl+shift+F4" the parts are [0x11,
// 0x10, 0x73]: the key is 0x73 and the modifiers are [0x11, 0x10], in the order written.
bool ParseKey(std::string word, ScriptStep& step) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<int> keys;
    size_t start = 0;
    while (true) {
        size_t plus = word.find('+', start);
        auto found = KeyNames().find(word.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (found == KeyNames().end()) return false;
        keys.push_back(found->second);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    // `keys` has at least one entry here, because the loop pushes before it can break.
    step.key = keys.back();
    keys.pop_back();
    // Every part before the last must be a modifier, so "A+B" fails. Repeated modifiers such as
    // "SHIFT+SHIFT+A" are not refused.
    for (int k : keys)
        if (k != kScriptShift && k != kScriptControl && k != kScriptAlt && k != kScriptCommand) return false;
    step.modifiers = keys;
    return true;
}

// The rest of the line as quoted texts separated by blanks, with \" and \\ inside.
bool ParseQuotedList(const std::string& rest, std::vector<std::string>& out) {
    // Each text must begin at a quote. A backslash is dropped only before a quote or a backslash;
    // any other backslash is kept. So `"a\"b" "c\d"` gives a"b and c\d. A rest with no texts at
    // all returns false.
    out.clear();
    size_t at = rest.find_first_not_of(" \t\r");
    while (at != std::string::npos) {
        if (rest[at] != '"') return false;
        std::string text;
        size_t i = at + 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) ++i;
            text += rest[i];
        }
        if (i >= rest.size()) return false;  // no closing quote
        out.push_back(std::move(text));
        at = rest.find_first_not_of(" \t\r", i + 1);
        // A blank is needed between texts: in `"a""b"` the next text starts right after the
        // closing quote, so the line is refused.
        if (at != std::string::npos && at == i + 1) return false;  // texts run together
    }
    return !out.empty();
}

// Skips spaces and tabs only. A trailing '\r' was already removed by ParseInputScript.
bool StartsQuoted(const std::string& rest) {
    size_t at = rest.find_first_not_of(" \t");
    return at != std::string::npos && rest[at] == '"';
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Drops the '\r' of CRLF line ends, so that it doesn't end up in the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string command;
        // Blank lines, and lines whose first word starts with '#', are skipped, but `number` still
        // counts them, so messages give the file's own line numbers.
        if (!(words >> command) || command[0] == '#') continue;
        ScriptStep step;
        step.line = number;
        std::vector<std::string> args;
        bool ok = true;
        std::string rest;
        std::vector<std::string> quoted;
        if (command == "type" || command == "expect" || command == "drag" || command == "choose" ||
            ((command == "click" || command == "move") && StartsQuoted(line.substr(line.find(command) + command.size())))) {
            // Takes the rest of the line after the command word, with its leading blank.
            std::getline(words, rest);
            ok = ParseQuotedList(rest, quoted);
            if (command == "type") {
                // With one text the step types into whatever has the focus. With two, the first is
                // the element's name and the last is always the text.
                ok = ok && quoted.size() <= 2;
                step.kind = ok && quoted.size() == 2 ? ScriptStep::Kind::TypeNamed : ScriptStep::Kind::Type;
                if (ok) step.text = sim::Utf8ToUtf16(quoted.back());
                if (ok && quoted.size() == 2) step.name = sim::Utf8ToUtf16(quoted[0]);
            } else if (command == "choose") {
                ok = ok && quoted.size() == 2;
                step.kind = ScriptStep::Kind::Choose;
                if (ok) {
                    step.name = sim::Utf8ToUtf16(quoted[0]);
                    step.text = sim::Utf8ToUtf16(quoted[1]);
                }
            } else if (command == "drag") {
                ok = ok && quoted.size() == 2;
                step.kind = ScriptStep::Kind::Drag;
                if (ok) {
                    step.name = sim::Utf8ToUtf16(quoted[0]);
                    step.target = sim::Utf8ToUtf16(quoted[1]);
                }
            } else {
                ok = ok && quoted.size() == 1;
                // The quoted commands left here are expect, move and click, and each takes exactly
                // one name.
                step.kind = command == "expect" ? ScriptStep::Kind::Expect
                            : command == "move"   ? ScriptStep::Kind::MoveNamed
                                                  : ScriptStep::Kind::ClickNamed;
                if (ok) step.name = sim::Utf8ToUtf16(quoted[0]);
            }
        } else {
            for (std::string word; words >> word;) args.push_back(word);
            int64_t a = 0, b = 0;
            if (command == "move" || command == "click") {
                // Both coordinates must fit the signed 16-bit range -32768..32767 before they are
                // narrowed to int32_t.
                ok = args.size() == 2 && ParseInt(args[0], a) && ParseInt(args[1], b) && a >= -32768 && a <= 32767 &&
                     b >= -32768 && b <= 32767;
                step.kind = command == "move" ? ScriptStep::Kind::Move : ScriptStep::Kind::Click;
                step.x = static_cast<int32_t>(a);
                step.y = static_cast<int32_t>(b);
            } else if (command == "key") {
                ok = args.size() == 1 && ParseKey(args[0], step);
                step.kind = ScriptStep::Kind::Key;
            } else if (command == "hold") {
                // The hold lasts 0 to 600000 ms. "wait" below has only the lower bound.
                ok = args.size() == 2 && ParseKey(args[0], step) && ParseInt(args[1], a) && a >= 0 && a <= 600000;
                step.kind = ScriptStep::Kind::Hold;
                step.milliseconds = static_cast<uint64_t>(a);
            } else if (command == "wait") {
                ok = args.size() == 1 && ParseInt(args[0], a) && a >= 0;
                step.kind = ScriptStep::Kind::Wait;
                step.milliseconds = static_cast<uint64_t>(a);
            } else if (command == "png" || command == "screen") {
                // The path is one blank-free word, because the line was split on blanks.
                ok = args.size() == 1;
                step.kind = command == "png" ? ScriptStep::Kind::Png : ScriptStep::Kind::ScreenPng;
                if (ok) step.path = args[0];
            } else {
                error = "line " + std::to_string(number) + ": unknown step \"" + command + "\"";
                return false;
            }
        }
        // Every malformed case ends here with the same message, whichever check failed.
        if (!ok) {
            error = "line " + std::to_string(number) + ": malformed \"" + command + "\" step";
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

}  // namespace suiwindow
