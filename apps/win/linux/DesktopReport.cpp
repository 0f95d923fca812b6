/*
 * Checks the desktop side effects of a scripted run against a scenario's expectations.
 * TakeDesktopExpect lifts the lists popups, messageBoxes, opened and clipboard out of the
 * scenario's expect object, removing each key it takes. ReportDesktop then prints the pop-ups
 * shown, the recorded message boxes with the button that answered each, the shell openings and the
 * clipboard's text. It returns one line for each difference, and a list left absent is not
 * checked.
 */
#include "apps/win/linux/DesktopReport.h"

#include <iostream>
#include <stdexcept>

#include "host/win/clipboard.h"
#include "host/win/memory.h"
#include "host/win/messagebox.h"
#include "host/win/shellexecute.h"
#include "host/win/wide.h"

namespace setupapp {

namespace {

std::vector<std::string> DesktopTexts(const nlohmann::json& value, const std::string& key) {
    if (!value.is_array()) throw std::runtime_error("expect." + key + ": is a list of texts");
    std::vector<std::string> texts;
    for (const auto& text : value) {
        if (!text.is_string()) throw std::runtime_error("expect." + key + ": is a list of texts");
        texts.push_back(text.get<std::string>());
    }
    return texts;
}

std::string DesktopClipboardText() {
    // A clipboard that cannot be opened, or that holds no Unicode text, reads as empty. The text
    // ends at the first NUL or at the end of the memory block, whichever comes first.
    if (!OpenClipboard(nullptr)) return {};
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* units = static_cast<const char16_t*>(GlobalLock(data))) {
            const size_t capacity = GlobalSize(data) / sizeof(char16_t);
            size_t length = 0;
            while (length < capacity && units[length]) ++length;
            text = hostwin::ToUtf8(std::u16string_view(units, length));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A text on one line: line ends shown as \n.
std::string DesktopOneLine(const std::string& text) {
    // Carriage returns are dropped and each newline becomes the two characters backslash and n, so
    // a CR LF between a and b prints as a\nb.
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') line += "\\n";
        else line += c;
    }
    return line;
}

// Each expected text found in the seen line of the same place; the counts equal.
void DesktopCompareInOrder(const std::string& what, const std::optional<std::vector<std::string>>& expected,
                           const std::vector<std::string>& seen, std::vector<std::string>& differences) {
    if (!expected) return;
    // A count that differs is reported as one difference, and then no item is checked. Otherwise
    // each expected text need only be a part of its seen line, so Setup matches Setup: Restart
    // now?.
    if (expected->size() != seen.size()) {
        differences.push_back(what + ": " + std::to_string(expected->size()) + " expected, " + std::to_string(seen.size()) +
                              " seen");
        return;
    }
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].find((*expected)[i]) == std::string::npos)
            differences.push_back(what + " " + std::to_string(i + 1) + ": expected to hold: " + (*expected)[i]);
}

}  // namespace

DesktopExpect TakeDesktopExpect(nlohmann::json& scenario) {
    DesktopExpect expect;
    if (!scenario.is_object() || !scenario.contains("expect") || !scenario["expect"].is_object()) return expect;
    nlohmann::json& section = scenario["expect"];
    auto take = [&](const char* key) -> std::optional<std::vector<std::string>> {
        auto found = section.find(key);
        if (found == section.end()) return std::nullopt;
        std::vector<std::string> texts = DesktopTexts(*found, key);
        // Each key is erased once read, so the rest of the scenario no longer holds the
        // expectations. A value that is not a list of strings throws.
        section.erase(found);
        return texts;
    };
    expect.popups = take("popups");
    expect.messageBoxes = take("messageBoxes");
    expect.opened = take("opened");
    // clipboard alone defaults to an empty list, which checks nothing.
    expect.clipboard = take("clipboard").value_or(std::vector<std::string>{});
    return expect;
}

std::vector<std::string> ReportDesktop(const DesktopExpect& expect, const std::vector<std::string>& popupsShown) {
    std::vector<std::string> differences;
    std::cout << "popups:";
    for (const std::string& popup : popupsShown) std::cout << " " << popup;
    std::cout << "\n";
    // Pop-ups must match exactly, in both order and count.
    if (expect.popups && *expect.popups != popupsShown) differences.push_back("the pop-ups shown differ");

    std::vector<std::string> boxes;
    for (const hostwin::MessageBoxRecord& box : hostwin::MessageBoxes()) {
        boxes.push_back(box.caption + ": " + DesktopOneLine(box.text));
        std::string answer = "none";
        // The answer printed is the last button label whose answer value equals the recorded one;
        // with no match it stays none.
        for (const std::string& label : box.buttons)
            if (hostwin::MessageBoxButtonAnswer(label) == box.answer) answer = label;
        std::cout << "message box " << boxes.back() << " -> " << answer << "\n";
    }
    DesktopCompareInOrder("message box", expect.messageBoxes, boxes, differences);

    std::vector<std::string> opened;
    for (const hostwin::ShellExecuteRecord& request : hostwin::ShellExecutions()) {
        opened.push_back(request.file + (request.parameters.empty() ? "" : " " + request.parameters));
        std::cout << "opened: " << opened.back() << "\n";
    }
    DesktopCompareInOrder("opened", expect.opened, opened, differences);

    const std::string clipboard = DesktopClipboardText();
    if (!clipboard.empty()) std::cout << "clipboard: " << DesktopOneLine(clipboard) << "\n";
    // Each expected text may appear anywhere in the clipboard text, in any order.
    for (const std::string& text : expect.clipboard)
        if (clipboard.find(text) == std::string::npos) differences.push_back("clipboard: expected to hold: " + text);
    return differences;
}

}  // namespace setupapp
