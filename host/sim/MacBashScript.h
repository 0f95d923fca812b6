#pragma once
// The shell-script subset the simulated Mac's "/bin/bash" runs, as a parsed program:
//   - comments ("#" at the start of a word, to the line's end) and blank lines;
//   - simple commands: words separated by blanks, each plain, "double-quoted" or 'single-quoted'
//     (pieces may be joined: a"b"c); "$1" to "$9" and "$0" expand in plain and double-quoted words;
//   - COMMAND || exit N;
//   - exit N;
//   - case WORD in, then arms PATTERN[|PATTERN]) COMMANDS... ;; (an arm may sit on one line), esac;
//     a pattern is a literal word or "*".
// Anything else (other variables, substitutions, pipes, redirections, ";", "&", if, loops,
// functions, nested case) stops the parse with the line named: nothing of such a script runs.
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A word: literal pieces and positional parameters, joined.
struct BashWord {
    struct Piece {
        std::string text;
        int parameter = -1;  // 0..9: "$N"; -1: the literal text
    };
    std::vector<Piece> pieces;
    std::string Expand(const std::vector<std::string>& parameters) const;
};

struct BashStep;

struct BashArm {
    std::vector<std::string> patterns;
    std::vector<BashStep> steps;
};

struct BashStep {
    enum class Kind { Command, Exit, Case } kind = Kind::Command;
    int line = 0;
    std::vector<BashWord> words;  // Command
    int exitCode = -1;            // Exit; for a Command the N of "|| exit N" (-1: none)
    BashWord subject;             // Case
    std::vector<BashArm> arms;    // Case
};

struct BashScript {
    std::vector<BashStep> steps;
    std::string error;  // empty when the whole script parsed: "line N: what"
};

BashScript ParseBashScript(std::string_view text);

}  // namespace sim
