#pragma once
// A record, in a file, of every adapter setting the setup has switched off for a while and must
// switch back on: a wireless adapter's autosave, an enabled PPP service switched off before it is
// switched on again. Each entry is written before the switch and removed after the restore, so
// a run that ends without its shut-down (a crash) leaves the record behind, and the next start
// restores what it lists (RestoreRecordedAdapterSettings). Without a record file (none set) nothing
// is recorded.
//
// The file holds one entry a line, "autosave <adapter id>" or "ppp <adapter id>"; it is deleted
// when its last entry goes.
#include "sxi/core/String.h"

// The record file (empty: none). Set by the program at start-up, before anything is switched.
void SetAdapterRestoreRecordFile(const Sxi::String& path);
Sxi::String AdapterRestoreRecordFile();

// Adds the entry ("autosave" or "ppp" and the adapter's id); false when the file could not be
// written (the switch should then not be made).
bool RecordAdapterSwitch(const char* kind, const Sxi::String& adapterId);
// Removes the entry (the first that matches).
void ForgetAdapterSwitch(const char* kind, const Sxi::String& adapterId);

// Switches back on what a record file left from an earlier run lists: autosave on for each
// "autosave" entry, the service enabled for each "ppp" entry. Entries whose restore succeeded go;
// the others stay for the next start. The number of entries restored.
int RestoreRecordedAdapterSettings();
