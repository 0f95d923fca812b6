/*
 * Implements the sui-strings commands over localizable string tables. Run splits the arguments
 * into words, an optional --lcid and format flags, chooses the command by the first word, and
 * starts a Session (a simulated machine with the framework running) before calling it. Each
 * command copies its host inputs onto the machine's disk through Session::Bring and lets the
 * framework's table functions read, convert or translate them. Results go back to the host through
 * WriteFiles, which renames its temporaries only after all of them were written. Commands return
 * kOk, kFailed or kUsage, and Run turns kUsage into that command's usage line.
 */
#include "tools/sui-strings/SuiStringsTool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "host/input/InputFile.h"
#include "host/sim/Machine.h"
#include "host/win/wide.h"
#include "sui/core/LocalizableStringTable.h"
#include "sui/win/core/StringTables.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/translation/SuiTranslatingParser.h"

namespace suistrings {

namespace {

namespace fs = std::filesystem;

// Converts exactly GetLength() code units to UTF-8.
std::string Narrow(const SuiString& text) {
    return hostwin::ToUtf8(std::u16string(text.c_str(), static_cast<size_t>(text.GetLength())));
}

// The command line after the command: the words in order and the options taken out.
struct Arguments {
    std::vector<std::string> words;
    // Empty when --lcid was not given. Count and Export treat that differently from an explicit 0.
    std::optional<int32_t> lcid;
    std::vector<std::string> formats;  // --sus, --rc, --wxl, --quoted
    // Non-empty when parsing stopped. Run reports it before it looks up any command.
    std::string problem;
};

// Accepts decimal or 0x-prefixed hexadecimal in 0..0xFFFF. "0x409" and "1033" both give 1033. "0x"
// is parsed as decimal and stops at 'x', so it is rejected, and "-1" and "70000" fail the range
// check.
bool ParseLcid(const std::string& text, int32_t& lcid) {
    if (text.empty()) return false;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    long long value = std::strtoll(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    if (*end || value < 0 || value > 0xFFFF) return false;
    lcid = static_cast<int32_t>(value);
    return true;
}

Arguments SplitArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    // Starts at 1 to skip the command word, so options may appear anywhere. A repeated --lcid
    // keeps the last value. Repeated format flags are all kept, so a command that needs exactly
    // one rejects them.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--lcid") {
            int32_t lcid = 0;
            if (i + 1 >= args.size() || !ParseLcid(args[i + 1], lcid)) {
                parsed.problem = "--lcid takes a language number (decimal or 0x hexadecimal) below 65536";
                return parsed;
            }
            parsed.lcid = lcid;
            ++i;
        } else if (arg == "--sus" || arg == "--rc" || arg == "--wxl" || arg == "--quoted") {
            parsed.formats.push_back(arg);
        } else if (arg.rfind("--", 0) == 0) {
            parsed.problem = "unknown option '" + arg + "'";
            return parsed;
        } else {
            parsed.words.push_back(arg);
        }
    }
    return parsed;
}

constexpr const char* kUsageText =
    "usage: sui-strings lookup TABLE KEY [--lcid N]\n"
    "       sui-strings validate TABLE [--lcid N]\n"
    "       sui-strings count TABLE [--lcid N]\n"
    "       sui-strings export TABLE --sus|--rc|--wxl [--lcid N] OUT\n"
    "       sui-strings import --rc|--wxl|--quoted FILE OUT.sus\n"
    "       sui-strings extract MARKUP... OUT.sus\n"
    "       sui-strings translate MARKUP TABLE --lcid N OUT.sui\n"
    "       sui-strings merge TABLE OTHER --lcid N\n";

// The usage line of one command: "usage: sui-strings lookup TABLE KEY [--lcid N]".
std::string CommandUsage(const std::string& command) {
    const std::string text = kUsageText;
    // The trailing space makes the match exact. For example, "count" gives "usage: sui-strings
    // count TABLE [--lcid N]". Each name in kCommands has its own line in kUsageText.
    const size_t at = text.find("sui-strings " + command + " ");
    const size_t end = text.find('\n', at);
    return "usage: " + text.substr(at, end - at);
}

// One run of the tool: a simulated machine with the framework running, the host files read into it.
class Session {
public:
    Session(std::ostream& out, std::ostream& errors) : out_(out), errors_(errors) {}

    bool Start() {
        if (!SuiInitialize(false)) {
            errors_ << "the framework did not start\n";
            return false;
        }
        // Recorded so the destructor ends the framework only when it started.
        started_ = true;
        SuiSetAllowFileResources(true);
        return true;
    }
    // machine_ is destroyed after this body runs, so the framework ends before its simulated
    // machine does.
    ~Session() {
        if (started_) SuiUninitialize();
    }

    // The machine's path of a host file copied into it; false (with the message, which says why)
    // when it cannot be read: a folder, a missing or (unless it may be) an empty file.
    bool Bring(const std::string& host, std::u16string& machinePath,
               hostinput::EmptyFile empty = hostinput::EmptyFile::kRefused) {
        std::string bytes, why;
        if (!hostinput::ReadInputFile(host, bytes, why, empty)) {
            errors_ << hostinput::CannotRead(host, why) << "\n";
            return false;
        }
        std::string name = fs::path(host).filename().string();
        // Each copy gets a fresh numbered folder, so two inputs with the same file name, such as
        // both tables in Merge, cannot overwrite each other. The first copy of "/tmp/a/app.sus"
        // becomes C:\Work\1\app.sus.
        std::string path = "C:\\Work\\" + std::to_string(++count_) + "\\" + name;
        machine_->disk().WriteFile(path, bytes);
        machinePath = hostwin::FromUtf8(path);
        return true;
    }

    bool LoadTable(const std::string& host, LocalizableStringTable& table) {
        std::u16string path;
        if (!Bring(host, path)) return false;
        SuiString error;
        if (LoadLocalizableStringTable(table, path.c_str(), &error)) return true;
        return Fail(host, error);
    }

    // Returns false so callers can write `return Fail(...)` or pair it with kFailed through the
    // comma operator.
    bool Fail(const std::string& host, const SuiString& message) {
        errors_ << host << ": " << Narrow(message) << "\n";
        return false;
    }

    std::ostream& out() { return out_; }
    std::ostream& errors() { return errors_; }

private:
    sim::ScopedMachine machine_;
    std::ostream& out_;
    std::ostream& errors_;
    bool started_ = false;
    int count_ = 0;
};

// The file's bytes: UTF-8, with a byte-order mark when asked.
std::string FileBytes(const SuiString& text, bool byteOrderMark) {
    // The three bytes are the UTF-8 byte-order mark.
    return (byteOrderMark ? std::string("\xEF\xBB\xBF") : std::string()) + Narrow(text);
}

// Writes each file to a temporary file beside it, then renames them all: nothing is left half
// written, and when one cannot be written none is renamed.
bool WriteFiles(const std::vector<std::pair<std::string, std::string>>& files, std::ostream& errors) {
    std::vector<std::string> temporaries;
    bool ok = true;
    for (const auto& [path, bytes] : files) {
        // A language's folder may not exist yet.
        std::error_code made;
        // The error from creating the folder is ignored here. A folder that cannot be made shows
        // up as a failed stream below.
        if (fs::path folder = fs::path(path).parent_path(); !folder.empty()) fs::create_directories(folder, made);
        std::string temporary = path + ".tmp-" + std::to_string(getpid());
        temporaries.push_back(temporary);
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << bytes;
        stream.close();
        if (!stream) {
            errors << path << ": cannot be written\n";
            ok = false;
            // On a write failure the loop stops, and the loop below then removes every temporary
            // made so far, including the failing one.
            break;
        }
    }
    for (size_t i = 0; i < temporaries.size(); ++i) {
        std::error_code ec;
        // Renames run in order. Once one fails, the remaining temporaries are removed instead of
        // renamed, while files renamed before it stay in place.
        if (ok) fs::rename(temporaries[i], files[i].first, ec);
        if (!ok || ec) {
            if (ec) errors << files[i].first << ": cannot be written (" << ec.message() << ")\n";
            ok = false;
            fs::remove(temporaries[i], ec);
        }
    }
    return ok;
}

bool WriteTableFile(const LocalizableStringTable& table, const std::string& path, std::ostream& errors) {
    SuiString text;
    if (!table.ExportLocalizableStrings(text)) {
        errors << path << ": out of memory\n";
        return false;
    }
    // Table files are always written with a byte-order mark.
    return WriteFiles({{path, FileBytes(text, true)}}, errors);
}

// The language's runtime table: its texts as BaseText (the BaseText where a translation is
// empty), no translations, the hashes of the new texts.
bool RuntimeTable(const LocalizableStringTable& table, int32_t lcid, LocalizableStringTable& runtime) {
    // Every field is copied except BaseText, which takes the translation. For example, base "Open"
    // with the translation "Ouvrir" gives the runtime base "Ouvrir", and an empty translation
    // keeps "Open". A SetField or hash failure stops the whole table.
    for (const auto& entry : table.Entries()) {
        const char16_t* translated = entry->GetTranslationText(lcid);
        const char16_t* text = IsNullOrEmpty(translated) ? entry->GetBaseText() : translated;
        std::unique_ptr<LocalizableString> made(new LocalizableString);
        for (int i = 0; i < LocalizableString::kFieldCount; ++i)
            if (made->SetField(i, i == LocalizableString::kBaseText ? text : entry->GetField(i)) != 0) return false;
        if (!made->ComputeBaseTextHash()) return false;
        runtime.Entries().push_back(std::move(made));
    }
    return true;
}

// ---- The commands -------------------------------------------------------------------------------

int Lookup(Session& session, const Arguments& a) {
    // Takes exactly TABLE and KEY, with no format flag.
    if (a.words.size() != 2 || !a.formats.empty()) return kUsage;
    LocalizableStringTable table;
    // Loading first checks the file, so a broken table reports the loader's error. The second
    // Bring makes another copy (a new numbered folder) for the program's lookup.
    if (!session.LoadTable(a.words[0], table)) return kFailed;
    // The program's own lookup, over the same file.
    std::u16string path;
    session.Bring(a.words[0], path);
    // The table file is set only around this one lookup and cleared right after it.
    SuiSetStringTableFile(path.c_str());
    SuiString text;
    std::u16string key = hostwin::FromUtf8(a.words[1]);
    // Without --lcid the language passed is 0.
    bool found = SuiLoadLocalizedString(text, key.c_str(), static_cast<LANGID>(a.lcid.value_or(0)));
    SuiSetStringTableFile(nullptr);
    if (!found) {
        session.errors() << a.words[0] << ": no entry has the key " << a.words[1] << "\n";
        return kFailed;
    }
    session.out() << Narrow(text) << "\n";
    return kOk;
}

int Validate(Session& session, const Arguments& a) {
    if (a.words.size() != 1 || !a.formats.empty()) return kUsage;
    LocalizableStringTable table;
    if (!session.LoadTable(a.words[0], table)) return kFailed;
    SuiString report;
    std::u16string name = hostwin::FromUtf8(a.words[0]);
    // The report is printed in any case, and any warning makes the exit status kFailed.
    int warnings = table.Validate(name.c_str(), a.lcid.value_or(0), report);
    session.out() << Narrow(report);
    return warnings > 0 ? kFailed : kOk;
}

int Count(Session& session, const Arguments& a) {
    if (a.words.size() != 1 || !a.formats.empty()) return kUsage;
    LocalizableStringTable table;
    if (!session.LoadTable(a.words[0], table)) return kFailed;
    session.out() << "entries: " << table.GetCount() << "\nwords: " << table.CountWords() << "\n";
    // Untranslated words are counted only when --lcid names a language.
    if (a.lcid) session.out() << "untranslated words (" << *a.lcid << "): " << table.CountUntranslatedWords(*a.lcid) << "\n";
    return kOk;
}

int Export(Session& session, const Arguments& a) {
    // Takes exactly one format other than --quoted, plus TABLE and OUT.
    if (a.words.size() != 2 || a.formats.size() != 1 || a.formats[0] == "--quoted") return kUsage;
    LocalizableStringTable table;
    if (!session.LoadTable(a.words[0], table)) return kFailed;
    const std::string& output = a.words[1];
    const int32_t lcid = a.lcid.value_or(0);
    if (a.formats[0] == "--sus") {
        // Without --lcid the table is written unchanged. With --lcid the language's runtime table
        // is written.
        if (!a.lcid) return WriteTableFile(table, output, session.errors()) ? kOk : kFailed;
        LocalizableStringTable runtime;
        if (!RuntimeTable(table, lcid, runtime)) return session.Fail(output, SuiString(u"Out of memory.")), kFailed;
        return WriteTableFile(runtime, output, session.errors()) ? kOk : kFailed;
    }
    if (a.formats[0] == "--rc") {
        SuiString script, header;
        if (!table.ExportRc(lcid, script, header)) {
            session.errors() << a.words[0] << ": every entry needs an RcFileId for a resource script\n";
            return kFailed;
        }
        // The header sits beside the script: "strings.rc" gives "strings.h". An output already
        // named "x.h" would collide, so its header becomes "x.h.h". Both files are written
        // together.
        std::string headerPath = fs::path(output).replace_extension(".h").string();
        if (headerPath == output) headerPath += ".h";
        return WriteFiles({{output, FileBytes(script, true)}, {headerPath, FileBytes(header, false)}}, session.errors())
                   ? kOk
                   : kFailed;
    }
    // Only --wxl is left at this point. It is written without a byte-order mark.
    SuiString wxl;
    if (!table.ExportWxl(lcid, wxl)) {
        session.errors() << a.words[0] << ": every entry needs an RcFileId for a WiX localization file\n";
        return kFailed;
    }
    return WriteFiles({{output, FileBytes(wxl, false)}}, session.errors()) ? kOk : kFailed;
}

int Import(Session& session, const Arguments& a) {
    // Import takes no --lcid and no --sus.
    if (a.words.size() != 2 || a.formats.size() != 1 || a.formats[0] == "--sus" || a.lcid) return kUsage;
    std::u16string path;
    // A resource script without a string table (an empty one among them) is a table without entries.
    const auto empty = a.formats[0] == "--rc" ? hostinput::EmptyFile::kAllowed : hostinput::EmptyFile::kRefused;
    if (!session.Bring(a.words[0], path, empty)) return kFailed;
    LocalizableStringTable table;
    SuiString error;
    bool read = a.formats[0] == "--rc"    ? ReadRcStringTable(table, path.c_str(), &error)
                : a.formats[0] == "--wxl" ? LoadWxlStringTable(table, path.c_str(), &error)
                                          : ReadQuotedStrings(table, path.c_str(), &error);
    // A quoted-text file that yields no entries counts as a failure, although the reader accepted
    // it.
    if (read && a.formats[0] == "--quoted" && table.GetCount() == 0) {
        error.Assign(u"The file holds no quoted text.");
        read = false;
    }
    if (!read) return session.Fail(a.words[0], error), kFailed;
    return WriteTableFile(table, a.words[1], session.errors()) ? kOk : kFailed;
}

int Extract(Session& session, const Arguments& a) {
    // Needs at least one markup file before OUT.sus.
    if (a.words.size() < 2 || !a.formats.empty() || a.lcid) return kUsage;
    const std::string& output = a.words.back();
    LocalizableStringTable table;
    std::error_code absent;
    // An existing output table is loaded so the extracted strings add to it. If the existence
    // check fails, the output counts as absent.
    if (fs::exists(output, absent) && !session.LoadTable(output, table)) return kFailed;
    // Markup files are handled in order. The first failure ends the command without writing the
    // table.
    for (size_t i = 0; i + 1 < a.words.size(); ++i) {
        std::u16string path;
        if (!session.Bring(a.words[i], path)) return kFailed;
        SuiString error;
        if (!ExtractMarkupStrings(table, path.c_str(), &error)) return session.Fail(a.words[i], error), kFailed;
    }
    return WriteTableFile(table, output, session.errors()) ? kOk : kFailed;
}

int Translate(Session& session, const Arguments& a) {
    // Words are MARKUP, TABLE and OUT, and --lcid is required.
    if (a.words.size() != 3 || !a.formats.empty() || !a.lcid) return kUsage;
    LocalizableStringTable table;
    if (!session.LoadTable(a.words[1], table)) return kFailed;
    std::u16string path;
    if (!session.Bring(a.words[0], path)) return kFailed;
    SuiString text, error;
    if (!TranslateMarkup(table, path.c_str(), *a.lcid, text, &error)) {
        SuiString message(error);
        // Trailing whitespace is trimmed so the error prints as a single line after the host path.
        message.TrimRight();
        return session.Fail(a.words[0], message), kFailed;
    }
    return WriteFiles({{a.words[2], FileBytes(text, true)}}, session.errors()) ? kOk : kFailed;
}

int Merge(Session& session, const Arguments& a) {
    // Needs TABLE, OTHER and --lcid.
    if (a.words.size() != 2 || !a.formats.empty() || !a.lcid) return kUsage;
    LocalizableStringTable table, other;
    if (!session.LoadTable(a.words[0], table) || !session.LoadTable(a.words[1], other)) return kFailed;
    // OTHER's translations for that language are merged into TABLE.
    if (!table.MergeTranslations(other, *a.lcid)) return session.Fail(a.words[0], SuiString(u"Out of memory.")), kFailed;
    // TABLE is rewritten in place, and OTHER is left untouched.
    return WriteTableFile(table, a.words[0], session.errors()) ? kOk : kFailed;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors) {
    static const struct {
        const char* name;
        int (*run)(Session&, const Arguments&);
    } kCommands[] = {{"lookup", Lookup},   {"validate", Validate},   {"count", Count}, {"export", Export},
                     {"import", Import},   {"extract", Extract},     {"translate", Translate}, {"merge", Merge}};
    // A command line the tool cannot take: one line, as every tool says it.
    auto mistake = [&](const std::string& what) {
        errors << "sui-strings: " << what << " (sui-strings --help shows the usage)\n";
        return kUsage;
    };
    if (args.empty()) return mistake("no COMMAND given");
    // Help is recognized only as the first word.
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsageText;
        return kOk;
    }
    // No command starts with a dash: a word that does is an option this tool does not have.
    if (args[0].rfind("-", 0) == 0) return mistake("unknown option '" + args[0] + "'");
    // Options are checked before the command is looked up, so a bad option is reported even with
    // an unknown command.
    Arguments parsed = SplitArguments(args);
    if (!parsed.problem.empty()) return mistake(parsed.problem);
    for (const auto& command : kCommands) {
        if (args[0] != command.name) continue;
        // The machine and framework start only for a known command.
        Session session(out, errors);
        // A framework that does not start gives kFailed, not a usage error.
        if (!session.Start()) return kFailed;
        int status = command.run(session, parsed);
        // A command that rejects its words gets its own usage line in the error.
        if (status == kUsage) return mistake(CommandUsage(command.name));
        return status;
    }
    return mistake("unknown command '" + args[0] + "'");
}

}  // namespace suistrings
