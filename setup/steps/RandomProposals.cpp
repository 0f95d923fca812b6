/*
 * Builds random passwords and two-word proposals from Sxi::Random bytes. Word lists come from the
 * UI language's resource files through ReadWordList. They are first checked for a pickable word,
 * then drawn from until both picks are non-empty lines.
 */
#include "setup/steps/RandomProposals.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SetupLog.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/File.h"
#include "sxi/core/Random.h"

const char kPasswordAlphabet[] = "abcdefghjkmnopqrstuvwxyzABCDEFGHJKLMNPQRTUVWXYZ2346789";

namespace {

// A random byte picks line (byte % count); past the 256th line nothing can be picked.
constexpr uint32_t kReachableLines = 256;
// Each draw succeeds with at least 1/256 per list when a word is reachable; this many draws
// failing means the random source is not random, and the drawing stops rather than spin.
constexpr int kMaxDraws = 100000;

bool HasReachableWord(const Sxi::Array<Sxi::String>& lines) {
    // A byte modulo the count can hit only the first min(count, 256) lines, so a list whose
    // reachable lines are all empty would never end the draw loop.
    const uint32_t reachable = lines.Count() < kReachableLines ? lines.Count() : kReachableLines;
    for (uint32_t i = 0; i < reachable; ++i)
        if (!lines[i].IsEmpty()) return true;
    return false;
}

}  // namespace

Sxi::String GenerateRandomPassword(int32_t length, const Sxi::String& alphabet) {
    // Only the low 8 bits of length count, e.g. 300 gives 44, and 256 gives 0, which returns
    // empty.
    const int32_t count = static_cast<uint8_t>(length);
    if (alphabet.IsEmpty() || count == 0) return Sxi::String();
    const Sxi::ByteArray bytes = Sxi::Random::Bytes(count);
    if (static_cast<int32_t>(bytes.Size()) != count) {
        SetupLog(LogError, "GenerateRandomPassword: no random bytes could be had");
        return Sxi::String();
    }
    Sxi::String password;
    // Each byte modulo the alphabet length indexes the alphabet, e.g. byte 60 with the
    // 54-character alphabet gives index 6.
    for (int32_t i = 0; i < count; ++i) password += alphabet[bytes.Data()[i] % alphabet.Length()];
    SetupLog(LogInfo, "GenerateRandomPassword: made a random password of %1 characters", count);
    return password;
}

Sxi::Array<Sxi::String> ReadWordList(const Sxi::String& path) {
    Sxi::TextEncoding found = Sxi::TextEncoding::None;
    const Sxi::String text = Sxi::File::ReadTextFile(path, &found);
    // ReadTextFile reports the encoding it found, and None counts as no usable file. A missing
    // file, or one without a byte-order mark, therefore yields an empty list, which
    // HasReachableWord then rejects.
    if (found == Sxi::TextEncoding::None) return Sxi::Array<Sxi::String>();
    return text.SplitLines();
}

Sxi::String DrawWordCombination(const Sxi::Array<Sxi::String>& first, const Sxi::Array<Sxi::String>& second) {
    if (!HasReachableWord(first) || !HasReachableWord(second)) return Sxi::String();
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        const Sxi::ByteArray bytes = Sxi::Random::Bytes(2);
        // A short read ends the drawing at once rather than retrying, so no predictable value
        // takes the random bytes' place.
        if (bytes.Size() != 2) return Sxi::String();
        const Sxi::String& word1 = first[bytes.Data()[0] % first.Count()];
        const Sxi::String& word2 = second[bytes.Data()[1] % second.Count()];
        // Empty lines are drawn again rather than skipped, so every non-empty reachable line keeps
        // its own chance.
        if (!word1.IsEmpty() && !word2.IsEmpty()) return word1 + word2;
    }
    return Sxi::String();
}

Sxi::String GenerateRandomWordCombination(const Sxi::String& firstFile, const Sxi::String& secondFile) {
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app) return Sxi::String();
    // Both lists resolve through the application's locale resource folder; without an application
    // instance the result is empty and nothing is logged.
    const Sxi::Array<Sxi::String> first = ReadWordList(app->GetLocaleResourceFile(firstFile));
    const Sxi::Array<Sxi::String> second = ReadWordList(app->GetLocaleResourceFile(secondFile));
    const Sxi::String combination = DrawWordCombination(first, second);
    if (combination.IsEmpty()) {
        SetupLog(LogError, "GenerateRandomWordCombination: no words could be drawn from %1 and %2", firstFile,
                 secondFile);
    } else {
        SetupLog(LogInfo, "GenerateRandomWordCombination: made a word combination of %1 characters",
                 combination.Length());
    }
    return combination;
}
