#pragma once
// The manifest a program entry keeps beside the pictures it writes into an output folder (--pages,
// --gallery): a line for each picture the run wrote, the picture's file name first (the Windows
// entry's "pictures.tsv" follows it with tab-separated fields of its own; the Mac entry's lines hold
// the name alone). It is the run's record of its own files: the next run into the folder removes
// exactly the pictures it names and nothing else (OutputFolder.h).
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace setuprun {

// A manifest's text is read up to here: far above any run's (a few hundred pictures, a few hundred
// bytes a line); what lies beyond is not read, so the pictures it names stay.
constexpr size_t kMostManifestBytes = 4 << 20;

// Whether `name` can be a picture of the folder itself: a picture's name (IsEntryPictureName), no
// '/' (so no other folder, no absolute path), no NUL, no longer than a file name can be.
bool IsPlainPictureName(std::string_view name);

// The pictures a manifest's text names, in order: each line's first field (up to a tab), where the
// line is whole (it ends with a line break: a line a run broke off while writing it may name a
// picture cut short) and the field is a plain picture name. Every other line is ignored.
std::vector<std::string> ParsePictureManifest(std::string_view text);

// Writes the picture `file` into `folder`: `write` writes it under a new name of its own in the
// folder (the path it is given), which then takes the name `file`. So whatever had that name (a
// link among them) is replaced, never written through, and the name never holds half a picture.
// Empty when written; otherwise the reason, the picture not written.
std::string WriteFolderPicture(const std::string& folder, const std::string& file,
                               const std::function<bool(const std::string& path)>& write);

// The Mac entry's manifest: the name of each picture written, one a line, each line written as the
// picture is, so that a run ended early leaves its manifest naming what it wrote.
class PictureList {
public:
    PictureList() = default;  // none: the run writes no pictures
    // Adds to the manifest `name` that PrepareOutputFolder made in `folder`.
    PictureList(const std::string& folder, const std::string& name);
    // Writes the picture `file` as WriteFolderPicture does and, once it is there, lists it; the
    // path written, or empty with `error`.
    std::string Write(const std::string& file, const std::function<bool(const std::string& path)>& write, std::string& error);

private:
    std::string folder_;
    std::ofstream manifest_;
};

}  // namespace setuprun
