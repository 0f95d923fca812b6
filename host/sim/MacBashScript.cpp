/*
 * Turns script text in the small shell subset the simulated bash runs into steps, and expands
 * their words at run time. Each line is split into tokens and then read as a 'case WORD in'
 * header, an 'esac', a case arm with its command, or a simple command that may end in '|| exit N'.
 * Literal text and $0 to $9 references stay separate pieces of a BashWord, so Expand fills them
 * with the run's parameters.
 */
#include "host/sim/MacBashScript.h"

#include <cctype>
#include <optional>

namespace sim {

// Literal pieces are copied; a parameter piece takes that entry of the parameters, or nothing when
// there are too few, e.g. "x$2" with {"s.sh", "a"} gives "x".
std::string BashWord::Expand(const std::vector<std::string>& parameters) const {
    std::string text;
    for (const Piece& piece : pieces) {
        if (piece.parameter < 0)
            text += piece.text;
        else if (static_cast<size_t>(piece.parameter) < parameters.size())
            text += parameters[static_cast<size_t>(piece.parameter)];
    }
    return text;
}

namespace {

// One token of a line; only Word tokens carry a word, the others keep their symbol in plain for
// error messages.
struct BashToken {
    enum class Kind { Word, OrOr, CaseEnd, Close, Bar } kind = Kind::Word;
    BashWord word;
    bool quoted = false;  // any part of the word was quoted
    std::string plain;    // the word's text when it holds no parameter
};

// Splits one line into tokens; an error text for anything outside the subset.
std::optional<std::string> TokenizeBashLine(std::string_view line, std::vector<BashToken>& tokens) {
    size_t i = 0;
    auto special = [](char c) { return c == '|' || c == ';' || c == '&' || c == '<' || c == '>' || c == '(' || c == ')' ||
                                       c == '`' || c == '\\' || c == '{' || c == '}'; };
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A '#' starts a comment only where a token would start; inside a word, as in "a#b", it is
        // plain text.
        if (c == '#') break;
        // The two-character tokens are tried first so "||" is not read as two bars and ";;" is not
        // refused as a single ';'.
        if (line.compare(i, 2, "||") == 0) {
            tokens.push_back({BashToken::Kind::OrOr, {}, false, "||"});
            i += 2;
            continue;
        }
        if (line.compare(i, 2, ";;") == 0) {
            tokens.push_back({BashToken::Kind::CaseEnd, {}, false, ";;"});
            i += 2;
            continue;
        }
        if (c == ')') {
            tokens.push_back({BashToken::Kind::Close, {}, false, ")"});
            ++i;
            continue;
        }
        if (c == '|') {
            tokens.push_back({BashToken::Kind::Bar, {}, false, "|"});
            ++i;
            continue;
        }
        if (special(c)) return std::string("unsupported '") + c + "'";
        BashToken token;
        bool hasParameter = false;
        auto addText = [&](char ch) {
            // Text goes onto the last literal piece, or starts a new one after a parameter, so
            // "a$1b" becomes the pieces "a", $1, "b".
            if (token.word.pieces.empty() || token.word.pieces.back().parameter >= 0) token.word.pieces.push_back({});
            token.word.pieces.back().text += ch;
            token.plain += ch;
        };
        auto addParameter = [&](size_t& at) -> std::optional<std::string> {
            // Only a single digit may follow '$': "$12" is parameter 1 followed by the text "2",
            // and "$HOME" or "${1}" is an error.
            if (at + 1 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[at + 1])))
                return std::string("unsupported '$' expansion");
            token.word.pieces.push_back({"", line[at + 1] - '0'});
            hasParameter = true;
            at += 2;
            return std::nullopt;
        };
        while (i < line.size()) {
            c = line[i];
            if (c == ' ' || c == '\t' || c == '\r') break;
            if (c == '"') {
                token.quoted = true;
                ++i;
                for (;;) {
                    if (i >= line.size()) return std::string("unterminated '\"'");
                    if (line[i] == '"') break;
                    // Inside double quotes '$' still expands, while a backslash or backtick is
                    // refused.
                    if (line[i] == '\\' || line[i] == '`') return std::string("unsupported '") + line[i] + "' in quotes";
                    if (line[i] == '$') {
                        if (auto error = addParameter(i)) return error;
                        continue;
                    }
                    addText(line[i++]);
                }
                ++i;
            } else if (c == '\'') {
                token.quoted = true;
                size_t end = line.find('\'', i + 1);
                if (end == std::string_view::npos) return std::string("unterminated \"'\"");
                for (size_t k = i + 1; k < end; ++k) addText(line[k]);
                if (end == i + 1 && token.word.pieces.empty()) token.word.pieces.push_back({});
                i = end + 1;
            } else if (c == '$') {
                if (auto error = addParameter(i)) return error;
            } else if (c == ')' || c == '|' || (c == ';' && line.compare(i, 2, ";;") == 0)) {
                break;
            } else if (special(c)) {
                return std::string("unsupported '") + c + "'";
            } else {
                addText(line[i++]);
            }
        }
        if (token.quoted && token.word.pieces.empty()) token.word.pieces.push_back({});
        // plain is kept only for words with no parameter, so "$1" can never be taken for a
        // keyword, a case pattern or an exit number.
        if (hasParameter) token.plain.clear();
        tokens.push_back(std::move(token));
    }
    return std::nullopt;
}

bool IsPlainWord(const BashToken& token, std::string_view text) {
    // A quoted word never counts, so a quoted "exit" runs as a command named exit.
    return token.kind == BashToken::Kind::Word && !token.quoted && token.plain == text;
}

std::optional<int> ExitNumber(const BashToken& token) {
    // One to three digits up to 255: "007" gives 7, while "256" and "1000" give nothing.
    if (token.kind != BashToken::Kind::Word || token.plain.empty() || token.plain.size() > 3) return std::nullopt;
    for (char c : token.plain)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    int value = std::stoi(token.plain);
    return value <= 255 ? std::optional<int>(value) : std::nullopt;
}

// A command (with "|| exit N") or "exit N" from tokens [from, to); an error text otherwise.
std::optional<std::string> ParseBashSimple(const std::vector<BashToken>& tokens, size_t from, size_t to, int line,
                                           std::vector<BashStep>& steps) {
    if (from >= to) return std::nullopt;
    BashStep step;
    step.line = line;
    if (IsPlainWord(tokens[from], "exit")) {
        if (to - from != 2) return std::string("exit takes one number");
        auto code = ExitNumber(tokens[from + 1]);
        if (!code) return std::string("exit takes one number from 0 to 255");
        step.kind = BashStep::Kind::Exit;
        step.exitCode = *code;
        steps.push_back(std::move(step));
        return std::nullopt;
    }
    size_t end = to;
    for (size_t k = from; k < to; ++k) {
        if (tokens[k].kind == BashToken::Kind::OrOr) {
            // '||' must be the third token from the end, followed by a plain exit and a number, so
            // "cmd || exit 1 x" and "cmd || true" both fail.
            if (to - k != 3 || !IsPlainWord(tokens[k + 1], "exit")) return std::string("only '|| exit N' may follow a command");
            auto code = ExitNumber(tokens[k + 2]);
            if (!code) return std::string("exit takes one number from 0 to 255");
            step.exitCode = *code;
            end = k;
            break;
        }
        if (tokens[k].kind != BashToken::Kind::Word) return "unexpected '" + tokens[k].plain + "'";
    }
    if (end == from) return std::string("'||' without a command");
    static const char* const kKeywords[] = {"if", "then", "else", "elif", "fi", "for", "while", "until", "do", "done",
                                            "function", "in", "esac", "case", "select", "[[", "]]", "!"};
    // Keywords are refused only as the first word; later they are ordinary arguments, as in "echo
    // if".
    for (const char* keyword : kKeywords)
        if (IsPlainWord(tokens[from], keyword)) return std::string("unsupported '") + keyword + "'";
    for (size_t k = from; k < end; ++k) {
        // An unquoted '=' in the first word is read as an assignment, as in "PATH=/bin cmd"; in
        // later words, e.g. "cp a=b c", it is text.
        if (!tokens[k].quoted && tokens[k].plain.find('=') != std::string::npos && k == from)
            return std::string("unsupported variable assignment");
        step.words.push_back(tokens[k].word);
    }
    steps.push_back(std::move(step));
    return std::nullopt;
}

}  // namespace

BashScript ParseBashScript(std::string_view text) {
    BashScript script;
    BashStep* openCase = nullptr;  // the case whose arms are being read
    BashArm* openArm = nullptr;
    int lineNumber = 0;
    size_t start = 0;
    // Any failure clears the steps already built, so a script either parses whole or runs nothing.
    auto fail = [&](const std::string& what) {
        script.steps.clear();
        script.error = "line " + std::to_string(lineNumber) + ": " + what;
        return script;
    };
    // The bound is <= so a last line without a newline is still read; the breaks at end ==
    // text.size() stop after it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.find('\0') != std::string_view::npos) return fail("a NUL byte");
        std::vector<BashToken> tokens;
        if (auto error = TokenizeBashLine(line, tokens)) return fail(*error);
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }
        size_t at = 0;
        if (IsPlainWord(tokens[0], "case")) {
            if (openCase) return fail("unsupported nested case");
            // Exactly "case WORD in" on a line of its own; the word may hold parameters.
            if (tokens.size() != 3 || tokens[1].kind != BashToken::Kind::Word || !IsPlainWord(tokens[2], "in"))
                return fail("case takes 'case WORD in'");
            BashStep step;
            step.kind = BashStep::Kind::Case;
            step.line = lineNumber;
            step.subject = tokens[1].word;
            script.steps.push_back(std::move(step));
            // This pointer into script.steps stays valid because nothing else is added to
            // script.steps while a case is open: each other line starts an arm or goes into one.
            openCase = &script.steps.back();
            openArm = nullptr;
            continue;
        }
        if (IsPlainWord(tokens[0], "esac")) {
            // esac is accepted only after the last arm was closed by ';;'.
            if (!openCase || openArm || tokens.size() != 1) return fail("unexpected 'esac'");
            openCase = nullptr;
            continue;
        }
        // Inside a case, each line without an open arm starts one; for "a|b) cmd ;;" the patterns
        // are "a" and "b" and the rest of the line is read as its command.
        if (openCase && !openArm) {
            // An arm: PATTERN[|PATTERN]) [COMMAND] [;;]
            BashArm arm;
            for (;;) {
                if (at >= tokens.size() || tokens[at].kind != BashToken::Kind::Word || tokens[at].plain.empty())
                    return fail("a case arm starts with 'PATTERN)'");
                arm.patterns.push_back(tokens[at].plain);
                ++at;
                if (at < tokens.size() && tokens[at].kind == BashToken::Kind::Bar) {
                    ++at;
                    continue;
                }
                if (at < tokens.size() && tokens[at].kind == BashToken::Kind::Close) {
                    ++at;
                    break;
                }
                return fail("a case arm starts with 'PATTERN)'");
            }
            openCase->arms.push_back(std::move(arm));
            openArm = &openCase->arms.back();
        }
        size_t stop = tokens.size();
        bool closesArm = false;
        // ';;' counts only as the last token, closing the arm after this line's command, which may
        // be empty as in "*) ;;".
        if (tokens.back().kind == BashToken::Kind::CaseEnd) {
            if (!openArm) return fail("unexpected ';;'");
            closesArm = true;
            --stop;
        }
        // Any ';;', ')' or '|' left in the command part is out of place, as in "echo a | tr".
        for (size_t k = at; k < stop; ++k)
            if (tokens[k].kind == BashToken::Kind::CaseEnd || tokens[k].kind == BashToken::Kind::Close ||
                tokens[k].kind == BashToken::Kind::Bar)
                return fail("unexpected '" + tokens[k].plain + "'");
        std::vector<BashStep>& into = openArm ? openArm->steps : script.steps;
        if (auto error = ParseBashSimple(tokens, at, stop, lineNumber, into)) return fail(*error);
        if (closesArm) openArm = nullptr;
        if (end == text.size()) break;
    }
    // An unclosed case is reported at the line of its 'case'.
    if (openCase) {
        lineNumber = openCase->line;
        return fail("'case' without 'esac'");
    }
    return script;
}

}  // namespace sim
