// The pop-up settings as lists: capture, apply with revert, validation and the text form.
#include "sxi/core/PopupSettings.h"

#include "sxi/core/Trace.h"

namespace Sxi::OsPopups {

namespace {

// Captured once per process; only the UI thread uses it.
Array<PopupKVP>& Originals() {
    // A function-local static, built empty on first use. An empty list stands both for "not
    // captured" and for "the capture failed", because CurrentSettings answers empty when any
    // setting cannot be read.
    static Array<PopupKVP> originals;
    return originals;
}

}  // namespace

Array<PopupKVP> OriginalSettings() {
    Array<PopupKVP>& originals = Originals();
    if (originals.IsEmpty()) originals = CurrentSettings();
    return originals;
}

Array<PopupKVP> OriginalSettingsIfCaptured() { return Originals(); }

void ForgetOriginalSettingsForTesting() { Originals() = Array<PopupKVP>(); }

bool HasSettings(const Array<PopupKVP>& settings) { return !settings.IsEmpty(); }

bool SetOsPopups(const Array<PopupKVP>& settings) {
    Array<PopupKVP> previous = CurrentSettings();
    // The current values are read before anything is applied, so the revert below restores what
    // was in place before this call, not the captured originals.
    if (Originals().IsEmpty() || settings.IsEmpty() || previous.IsEmpty()) return false;
    for (int32_t i = 0; i < static_cast<int32_t>(settings.Count()); ++i) {
        const PopupKVP& setting = settings[i];
        if (ApplySettingsForKey(setting.key, setting.value)) continue;
        Trace(0, "SetOsPopups: Applying of settings %1=%2 failed!", setting.key, setting.value);
        Trace(0, "Reverting previously applied settings!");
        // Counts down from i, so the key that just failed is also written back (it may have
        // changed partly) before the earlier ones, newest first.
        for (int32_t j = i; j >= 0; --j) {
            const String& key = settings[j].key;
            // Find matches on the key alone (PopupKVP's operator==), so the empty value in the
            // probe does not matter.
            auto found = previous.Find(PopupKVP{key, String()});
            if (found == previous.End()) {
                Trace(0, "SetOsPopups: Previous settings did not contain %1!  Cannot revert!", key);
                continue;
            }
            if (!ApplySettingsForKey(key, found->value))
                Trace(0, "SetOsPopups: Reverting to settings %1=%2 failed!", key, found->value);
        }
        // False even when every revert succeeded: the list as a whole was not applied.
        return false;
    }
    return true;
}

// Uses Originals() rather than OriginalSettings(), so nothing is captured here. With no capture,
// the list is empty and SetOsPopups answers false.
bool RevertToOriginal() { return SetOsPopups(Originals()); }

bool ValidateSettings(const Array<PopupKVP>& settings) {
    if (settings.IsEmpty()) return false;
    for (const PopupKVP& setting : settings)
        if (!ValidateSettingForKey(setting.key, setting.value)) return false;
    return true;
}

Array<PopupKVP> ParseSettings(const String& text) {
    Array<PopupKVP> settings;
    for (const String& part : text.Split(';')) {
        Array<String> pieces = part.Split('=');
        // "CMNT=False" splits into two non-empty pieces. "CMNT", "=False", "CMNT=" and "CMNT=a=b"
        // each reject the whole text, not just that part.
        if (pieces.Count() != 2 || pieces[0].IsEmpty() || pieces[1].IsEmpty()) return Array<PopupKVP>();
        PopupKVP setting{pieces[0], pieces[1]};
        // The match is on the key alone, so "CNK=True;CNK=False" is refused even though the values
        // differ.
        if (settings.Find(setting) != settings.End()) return Array<PopupKVP>();  // a key given twice
        settings.Append(setting);
    }
    // Validity is checked only after the whole text has parsed, so an unknown value fails the text
    // as a whole.
    return ValidateSettings(settings) ? settings : Array<PopupKVP>();
}

String ToText(const Array<PopupKVP>& settings) {
    Array<String> parts;
    for (const PopupKVP& setting : settings) parts.Append(setting.key + '=' + setting.value);
    return String::Join(';', parts);
}

bool AreEqual(const Array<PopupKVP>& a, const Array<PopupKVP>& b) {
    if (a.Count() != b.Count()) return false;
    for (const PopupKVP& setting : a) {
        auto found = b.Find(setting);
        // Looks b up by a's key, then compares the values, so {CMNT=False} and {CMNT=True} differ.
        if (found == b.End() || found->value != setting.value) return false;
    }
    return true;
}

}  // namespace Sxi::OsPopups
