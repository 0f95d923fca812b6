/*
 * Reads one markup document (or, with resourceFile, a resources file) on the simulated Mac and
 * prints what was read, what values resulted and how it behaves when shown. RunMacMarkupTool first
 * checks that every named input can be read, then copies the document's folder and the resources
 * folder onto the simulated disk and sets the search order for names: the lcid subfolder, then the
 * resources folder, then the document's folder. ToolHost answers the parser and the shown window:
 * it resolves bindings from the --set globals, finds files by that search order and prints each
 * control report, preceded by any addresses the workspace opened. A Recorder observes the readers,
 * and its notes drive both the dump and the values listing. Show must be called with the root
 * before showing and with nullptr afterwards, and the autorelease pool is drained on every return.
 */
#include "tools/sui-mac-window/MacMarkupTool.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "host/input/InputFile.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSWorkspace.h"
#include "host/mac/world.h"
#include "sui/core/ExpressionParser.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIParserImp.h"
#include "sui/mac/lib/util/SUIPropertyParser.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "tools/sui-mac-window/MacWindowElementShow.h"
#include "tools/sui-mac-window/MacWindowShow.h"

namespace {

namespace fs = std::filesystem;

// Places the regular files under a host folder at the same paths on the simulated Mac's disk.
void PlaceFolder(const fs::path& folder, int depth = 0) {
    // Failures are reported through error rather than thrown, so a missing or unreadable folder is
    // skipped silently.
    std::error_code error;
    // Recursion stops past depth 4: a folder five levels below the starting one is not copied.
    if (depth > 4 || !fs::is_directory(folder, error)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error)) {
            PlaceFolder(entry.path(), depth + 1);
        } else if (entry.is_regular_file(error) && entry.file_size(error) < (1 << 20)) {
            // Only regular files under 1 MiB (1 << 20 = 1048576 bytes) get here.
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The absolute, normalized host path becomes the disk path, so the host's file names
            // resolve unchanged on the simulated Mac.
            hostmac::Disk().WriteFile(fs::absolute(entry.path()).lexically_normal().string(), bytes);
        }
    }
}

// The host of the checked document: globals from literals, names in the resources folder or
// beside the document.
class ToolHost : public SUIHost {
public:
    // The order of folders is the search order of resourceFileWithName.
    ToolHost(std::vector<std::string> folders) : folders_(std::move(folders)) {}

    // On a literal that does not parse, error becomes "--set NAME: message" and the global keeps
    // its earlier value; strings and any other type go to the default branch as an NSString.
    bool SetGlobal(const std::string& name, const std::string& literal, std::string& error) {
        SuiString text, message;
        text.AssignUtf8(literal.c_str());
        ExpressionNodePtr node = ParseExpressionLiteral(text.c_str(), &message);
        if (!node) {
            error = "--set " + name + ": " + SUIUtf8(message.c_str());
            return false;
        }
        const ExpressionValue& value = node->GetValue();
        NSObject* typed = nullptr;
        switch (value.GetType()) {
            case ExpressionValueType::Number: typed = NSNumber::numberWithInt(value.GetNumber()); break;
            case ExpressionValueType::Boolean: typed = NSNumber::numberWithBool(value.GetBoolean()); break;
            default:
                typed = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(value.GetText()),
                                                       static_cast<NSUInteger>(value.GetTextLength()));
        }
        // A later --set of the same name replaces the earlier value.
        globals_[name] = SUIRef<NSObject>(typed);
        return true;
    }

    void scheduleUpdate() override {
        // With nothing shown, layout requests are dropped.
        if (shown_) ScheduleMacLayout(shown_, showing_);
    }
    // From now on, layout requests lay this root out (once per run-loop turn).
    void Show(SUIBaseElement* root, const MacMarkupOptions& options) {
        // The old root's pending layout is cancelled so that it never lays out a root that is no
        // longer shown; Show(nullptr) cancels the last one.
        if (shown_ != root) CancelMacLayout(shown_);
        shown_ = root;
        showing_ = options;
    }
    // The close box asks: printed once per question, with the answer.
    bool windowElementShouldClose(SUIElement* window) override {
        // The answer comes only from refuseClose, and the question is printed every time it is
        // asked.
        bool answer = !showing_.refuseClose;
        std::printf("close? %s: %s\n", window ? SUIUtf8(window->elementId().c_str()).c_str() : "", answer ? "YES" : "NO");
        std::fflush(stdout);
        return answer;
    }
    // Every report of the controls is printed as the host saw it, in order; an element's id stands
    // for it, and the texts and characters of a masked field print as one "*" each.
    bool handleFocusChanged(SUIElement* element, bool withFocus) override {
        Report("handleFocusChanged: " + Id(element) + (withFocus ? " YES" : " NO"));
        return false;
    }
    bool canElementChangeTextTo(SUIElement* element, const NSString* text) override {
        Report("canElement:changeTextTo: " + Id(element) + " \"" + Shown(element, text) + "\"");
        // True allows the change: an empty vetoText allows every element, otherwise only the
        // element whose id equals vetoText is refused.
        return Id(element) != showing_.vetoText || showing_.vetoText.empty();
    }
    bool handleKeystroke(const NSString* keystroke, SUIElement* element) override {
        Report("handleKeystroke:inElement: \"" + Shown(element, keystroke) + "\" " + Id(element));
        // A keystroke is consumed only in the element whose id equals consumeKeys; an empty
        // consumeKeys consumes none.
        return !showing_.consumeKeys.empty() && Id(element) == showing_.consumeKeys;
    }
    void controlDoubleClicked(SUIElement* element) override { Report("controlDoubleClicked: " + Id(element)); }
    void controlHit(SUIElement* element) override { Report("controlHit: " + Id(element)); }
    // A null element prints as an empty id.
    static std::string Id(SUIElement* element) { return element ? SUIUtf8(element->elementId().c_str()) : ""; }
    static std::string Shown(SUIElement* element, const NSString* text) {
        std::u16string units = text ? text->Units() : u"";
        if (element && element->boolValueForProperty(u"MaskCharacters")) {
            size_t count = 0;
            // A low surrogate that follows a high surrogate is not counted, so a character outside
            // the BMP stored as a pair gives one "*"; for example, "a" plus an emoji is three
            // units and prints "**".
            for (size_t i = 0; i < units.size(); ++i)
                if (!(units[i] >= 0xDC00 && units[i] <= 0xDFFF && i > 0 && units[i - 1] >= 0xD800 && units[i - 1] <= 0xDBFF)) ++count;
            return std::string(count, '*');
        }
        return SUIUtf8(units.c_str());
    }
    // The addresses the workspace opened since the last report come first: they happened before it.
    void Report(const std::string& line) {
        PrintOpenedAddresses();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    void PrintOpenedAddresses() {
        std::vector<hostmac::WorkspaceRequest> requests = hostmac::WorkspaceRequests();
        // printedRequests_ is an index into the workspace's request list, so each request is
        // looked at once; calls other than "openURL:" are passed over but still counted.
        for (; printedRequests_ < requests.size(); ++printedRequests_)
            if (requests[printedRequests_].call == "openURL:") std::printf("openURL: %s\n", requests[printedRequests_].text.c_str());
        std::fflush(stdout);
    }
    NSObject* resolveBinding(const NSString* identifier) override {
        // A null identifier is looked up as the empty name; unknown names resolve to nullptr.
        auto found = globals_.find(identifier ? identifier->UTF8String() : "");
        return found == globals_.end() ? nullptr : found->second.get();
    }
    CFURLRef resourceFileWithName(const NSString* name) override {
        std::string file = name ? name->UTF8String() : "";
        // The first folder holding the name wins: the lcid folder, then the resources folder, then
        // the document's folder; nullptr when none holds it.
        for (const std::string& folder : folders_) {
            std::string path = (fs::path(folder) / file).lexically_normal().string();
            if (hostmac::Disk().Node(path)) return Url(path);
        }
        return nullptr;
    }
    // Pictures as the program's host finds them: a file by its path (a relative one beside the
    // document), a resource name in the resources folder, then beside the document.
    CFURLRef imageByName(const NSString* name, bool isFile) override {
        std::string file = name ? name->UTF8String() : "";
        // Only an absolute file path is taken as it stands; a relative path or a resource name
        // goes through the folder search, so a relative file is found beside the document unless
        // an earlier folder holds the same name.
        if (isFile && !file.empty() && file[0] == '/') return hostmac::Disk().Node(file) ? Url(file) : nullptr;
        return resourceFileWithName(name);
    }
    NSArray* resourcesURLs() override { return nullptr; }

    CFURLRef Url(const std::string& path) {
        SUIRef<NSURL>& kept = urls_[path];
        // Each path's NSURL is created once and kept in urls_, so the returned CFURLRef stays
        // valid while the host lives and callers must not release it.
        if (!kept) {
            CFStringRef text = hostmac::MakeString(path);
            // Adopt takes over the reference from the create call; the temporary string is
            // released right after.
            kept = SUIRef<NSURL>::Adopt(const_cast<NSURL*>(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false)));
            CFRelease(text);
        }
        return kept.get();
    }

private:
    SUIBaseElement* shown_ = nullptr;
    MacMarkupOptions showing_;
    size_t printedRequests_ = 0;
    std::vector<std::string> folders_;
    std::map<std::string, SUIRef<NSObject>> globals_;
    std::map<std::string, SUIRef<NSURL>> urls_;
};

// What the readers saw, per element, in document order.
class Recorder : public SUIReadingObserver {
public:
    void Note(const void* element, const std::string& note) override {
        // Every note is kept, and the property name before the first '=' is collected as well,
        // except for notes that begin with "text "; DescribeValues reads those names.
        notes[element].push_back(note);
        size_t end = note.find('=');
        if (note.rfind("text ", 0) != 0 && end != std::string::npos) names[element].push_back(note.substr(0, end));
    }
    void Declaration(const void* element, const std::string& line) override { declarations[element].push_back(line); }
    void Problem(const std::string& line) override { problems.push_back(line); }

    // Keyed by element pointer, each list in the order the readers reported it.
    std::map<const void*, std::vector<std::string>> notes, declarations, names;
    std::vector<std::string> problems;
};

std::string Utf8(const std::u16string& text) { return SUIUtf8(text.c_str()); }

void Describe(SUIBaseElement* element, int depth, const Recorder& recorder, const char* role, std::string& out) {
    // Two spaces of indent per depth; an element's declarations go one level deeper than its own
    // line.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += role;
    out += Utf8(element->elementName());
    auto notes = recorder.notes.find(element);
    if (notes != recorder.notes.end())
        for (const std::string& note : notes->second) out += " " + note;
    out += "\n";
    auto declared = recorder.declarations.find(element);
    if (declared != recorder.declarations.end())
        for (const std::string& line : declared->second) out.append(static_cast<size_t>(depth + 1) * 2, ' ').append(line).append("\n");
    // A tooltip is described before the children, with its role as prefix.
    if (SUIBaseElement* tip = element->toolTip()) Describe(tip, depth + 1, recorder, "tooltip: ", out);
    for (SUIElement* child : element->children())
        Describe(static_cast<SUIBaseElement*>(child), depth + 1, recorder, "", out);
}

// A typed value as text: texts quoted, numbers and booleans plain, colours "#RRGGBB" (with the
// alpha when not opaque), cursors by name.
std::string ValueText(NSObject* value) {
    if (!value) return "(none)";
    if (auto* text = SUIAs<NSString>(value)) return SUIQuoted(text->Units().c_str());
    // Booleans are tested before numbers, so a CFBooleanObject prints as true or false.
    if (auto* boolean = SUIAs<CFBooleanObject>(value)) return boolean->Value() ? "true" : "false";
    if (auto* number = SUIAs<NSNumber>(value)) return number->stringValue()->UTF8String();
    if (auto* color = SUIAs<NSColor>(value)) {
        // Each component is scaled to 0..255 and rounded: 0.5 gives 128, so opaque red with alpha
        // 0.5 prints "#FF0000/80".
        auto byte = [](double component) { return static_cast<unsigned>(component * 255.0 + 0.5); };
        char text[16];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color->redComponent()), byte(color->greenComponent()),
                      byte(color->blueComponent()));
        std::string out = text;
        if (color->alphaComponent() < 1.0) {
            std::snprintf(text, sizeof text, "/%02X", byte(color->alphaComponent()));
            out += text;
        }
        return out;
    }
    if (auto* cursor = SUIAs<NSCursor>(value)) return cursor->Name();
    return "(value)";
}

void DescribeValues(SUIBaseElement* element, int depth, const Recorder& recorder, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += Utf8(element->elementName());
    auto names = recorder.names.find(element);
    if (names != recorder.names.end()) {
        std::set<std::string> seen;
        for (const std::string& name : names->second) {
            // Each name is shown once, in the order first noted, with the element's value after
            // loading rather than the literal that was read.
            if (!seen.insert(name).second) continue;
            SuiString property;
            property.AssignUtf8(name.c_str());
            NSObject* value = element->valueForProperty(property.c_str());
            // A boolean property's default is the number 0: shown as the boolean it stands for.
            auto* number = SUIAs<NSNumber>(value);
            if (number && SUIPropertyParser::typeOfProperty(property.c_str()) == kSUIPropertyBoolean)
                out += " " + name + "=" + (number->boolValue() ? "true" : "false");
            else
                out += " " + name + "=" + ValueText(value);
        }
    }
    out += "\n";
    for (SUIElement* child : element->children()) DescribeValues(static_cast<SUIBaseElement*>(child), depth + 1, recorder, out);
}

// Every file and folder the command line names, told before anything is shown: "" when each can
// be read, else "cannot read PATH: WHY" for the first that cannot (a folder, a missing or an empty
// file; a script may be empty, as one of comments only).
std::string UnreadableInput(const MacMarkupOptions& options) {
    std::string bytes, why;
    if (!hostinput::ReadInputFile(options.file, bytes, why)) return hostinput::CannotRead(options.file, why);
    if (!options.resourcesFolder.empty() && !hostinput::CheckInputFolder(options.resourcesFolder, why))
        return hostinput::CannotRead(options.resourcesFolder, why);
    // The input script may be empty, unlike the document itself.
    if (!options.input.empty() && !hostinput::ReadInputFile(options.input, bytes, why, hostinput::EmptyFile::kAllowed))
        return hostinput::CannotRead(options.input, why);
    return {};
}

}  // namespace

MacMarkupResult RunMacMarkupTool(const MacMarkupOptions& options) {
    MacMarkupResult result;
    // Every return below drains this pool first.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    fs::path file = fs::absolute(options.file).lexically_normal();
    // The check comes before anything is copied to the disk or parsed.
    if (std::string unreadable = UnreadableInput(options); !unreadable.empty()) {
        result.error = unreadable;
        pool->drain();
        return result;
    }
    // The document's folder is copied so that names found beside the document exist on the
    // simulated disk.
    PlaceFolder(file.parent_path());
    std::vector<std::string> folders;
    if (!options.resourcesFolder.empty()) {
        fs::path resources = fs::absolute(options.resourcesFolder).lexically_normal();
        PlaceFolder(resources);
        // With an lcid of 1033, resources/lcid/1033 is searched before the resources folder.
        if (options.lcid) folders.push_back((resources / ("lcid/" + std::to_string(options.lcid))).string());
        folders.push_back(resources.string());
    }
    // The document's own folder is searched last.
    folders.push_back(file.parent_path().string());

    ToolHost host(folders);
    for (const auto& [name, literal] : options.globals) {
        // The first bad global ends the run, with the message SetGlobal wrote into result.error.
        if (!host.SetGlobal(name, literal, result.error)) {
            pool->drain();
            return result;
        }
    }
    Recorder recorder;
    {
        // The parser lives only inside this block and is released before the recorder it observes
        // goes out of scope.
        SUIRef<SUIParserImp> parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
        parser->SetObserver(&recorder);
        CFURLRef url = host.Url(file.string());
        if (options.resourceFile) {
            // The resources object reports to the same recorder, and its declarations are keyed by
            // the resources object itself.
            parser->resources()->SetObserver(&recorder);
            std::string bytes;
            SUIReadFile(file.string(), bytes);
            result.read = parser->resources()->AddResourcesFromBytes(bytes, file.filename().string());
            if (result.read && options.dump) {
                auto lines = recorder.declarations.find(parser->resources());
                if (lines != recorder.declarations.end())
                    for (const std::string& line : lines->second) result.output += line + "\n";
            }
        } else {
            auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
            result.read = root != nullptr;
            if (root) {
                // Bindings are checked once after loading, before any description or showing.
                root->validateLoadedBindingsInTree();
                if (options.dump) Describe(root, 0, recorder, "", result.output);
                if (options.values) DescribeValues(root, 0, recorder, result.output);
                if (options.Shows()) {
                    // From here until Show(nullptr), scheduleUpdate lays out this root; the reset
                    // cancels the root's pending layout before the parser that owns it is
                    // released.
                    host.Show(root, options);
                    auto setGlobal = [&host](const std::string& name, const std::string& literal, std::string& error) {
                        return host.SetGlobal(name, literal, error);
                    };
                    // A window element and any other root are shown differently; a failed showing
                    // clears result.read.
                    if (root->isWindow() ? !ShowMacWindowElement(root, options, setGlobal, result.output, result.error)
                                         : !ShowMacWindow(root, options, file.filename().string(), result.output, result.error))
                        result.read = false;
                    // Prints addresses opened after the last control report.
                    host.PrintOpenedAddresses();
                    host.Show(nullptr, options);
                }
            }
        }
    }
    // Reader problems are returned whether or not the document was read.
    result.problems = recorder.problems;
    pool->drain();
    return result;
}
