// setup-pictures-swaps ROOT NAME...: the pictures check against pictures of the wrong page, pop-up
// or message box, over the folders ROOT/NAME that the shipped scenarios' runs pictured (English and
// German pages).
//  - Each folder as it is passes the check.
//  - Every picture of a page, pop-up or message box, judged as the picture of an entry that shows
//    other texts (another title, or a message box's other caption or message; of its own folder, or
//    the first picture showing those texts in any folder), is a fault.
//  - In a copy of each folder, the picture of each page pictured once in it (which no other
//    picture of the run can vouch for) replaced by the picture of the nearest page before it with
//    another title (after it, for the first), and the picture of each message box replaced by
//    that of the first message box with other texts in any folder, makes the whole check fail,
//    naming the replaced file.
// Prints a line a folder and each swap the check let through; exit 0 when every swap was caught
// and every folder passed, 1 otherwise, 2 for bad use or a folder that cannot be read.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/input/InputFile.h"
#include "host/raster/Png.h"
#include "host/sim/Machine.h"
#include "tests/apps/win/linux/PicturesCheck.h"
#include "tools/support/CommandLine.h"

namespace {

struct Pictured {
    std::string folder;  // the scenario's name
    setuptest::PictureEntry entry;
    std::shared_ptr<raster::Surface> pixels;
};

// What the picture shows to tell it: its title, and a message box's message.
std::string Shows(const Pictured& p) { return p.entry.title.text + "\n" + p.entry.body.text; }

std::string Named(const Pictured& p) { return p.folder + "/" + p.entry.file + " ('" + p.entry.title.text + "')"; }

// The folder's pictures of pages and pop-ups; false when one cannot be read.
bool Load(const std::string& root, const std::string& name, std::vector<Pictured>& pictures) {
    std::vector<std::string> problems;
    const std::filesystem::path folder = std::filesystem::path(root) / name;
    for (setuptest::PictureEntry& entry : setuptest::ReadManifest(folder.string(), problems)) {
        if (entry.title.text.empty()) continue;  // nothing to tell it by
        std::string error;
        auto pixels = raster::ReadPng((folder / entry.file).string(), &error);
        if (!pixels) {
            std::cout << name << "/" << entry.file << ": cannot be read: " << error << "\n";
            return false;
        }
        pictures.push_back({name, std::move(entry), std::move(pixels)});
    }
    for (const std::string& problem : problems) std::cout << name << ": " << problem << "\n";
    return problems.empty();
}

// The whole check over a copy of the folder in which `replaced`'s file holds `by`'s picture: it
// must fail and name that file.
bool WholeCheckCatches(const std::string& root, const std::filesystem::path& scratch, const Pictured& replaced,
                       const Pictured& by) {
    const std::filesystem::path copy = scratch / replaced.folder;
    std::filesystem::remove_all(copy);
    std::filesystem::copy(std::filesystem::path(root) / replaced.folder, copy);
    std::filesystem::copy_file(std::filesystem::path(root) / by.folder / by.entry.file, copy / replaced.entry.file,
                               std::filesystem::copy_options::overwrite_existing);
    int count = 0;
    for (const std::string& problem : setuptest::CheckPictures(copy.string(), count))
        if (problem.rfind(replaced.entry.What() + ": ", 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && toolsupport::IsHelpOption(argv[1])) return toolsupport::PrintUsage("usage: setup-pictures-swaps ROOT NAME...\n");
    // The tool has no option: a word that starts with a dash is a mistake, not a folder.
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-')
            return toolsupport::UsageMistake("setup-pictures-swaps", std::string("unknown option '") + argv[i] + "'");
    if (argc < 3) return toolsupport::UsageMistake("setup-pictures-swaps", "give ROOT and at least one NAME");
    const std::string root = argv[1];
    for (int i = 1; i < argc; ++i) {
        const std::string folder = i == 1 ? root : root + "/" + argv[i];
        if (std::string why; !hostinput::CheckInputFolder(folder, why)) {
            std::cerr << "setup-pictures-swaps: " << hostinput::CannotRead(folder, why) << "\n";
            return toolsupport::kUsageExit;
        }
    }
    sim::ScopedMachine machine;
    // The folders' copies, in a folder of the run's own.
    std::string scratchName = (std::filesystem::temp_directory_path() / "setup-pictures-swaps-XXXXXX").string();
    if (!mkdtemp(scratchName.data())) {
        std::cerr << "setup-pictures-swaps: no temporary folder: " << std::strerror(errno) << "\n";
        return 2;
    }
    const std::filesystem::path scratch = scratchName;
    int missed = 0;
    std::vector<Pictured> all;
    std::map<std::string, size_t> firstOfTitle;
    std::map<std::string, std::pair<size_t, size_t>> ranges;  // folder -> its pictures in `all`
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        int count = 0;
        const std::vector<std::string> problems = setuptest::CheckPictures(root + "/" + name, count);
        for (const std::string& problem : problems) std::cout << name << " as pictured fails the check: " << problem << "\n";
        missed += static_cast<int>(problems.size());
        const size_t begin = all.size();
        if (!Load(root, name, all)) {
            std::filesystem::remove_all(scratch);
            return 2;
        }
        ranges[name] = {begin, all.size()};
        for (size_t j = begin; j < all.size(); ++j) firstOfTitle.emplace(Shows(all[j]), j);
    }
    for (const auto& [name, range] : ranges) {
        int swaps = 0, whole = 0;
        for (size_t e = range.first; e < range.second; ++e) {
            const Pictured& replaced = all[e];
            auto judge = [&](const Pictured& by) {
                if (Shows(by) == Shows(replaced)) return;
                ++swaps;
                if (setuptest::PictureFault(replaced.entry, *by.pixels).empty()) {
                    std::cout << "not caught: " << Named(replaced) << " shown by " << Named(by) << "\n";
                    ++missed;
                }
            };
            for (size_t p = range.first; p < range.second; ++p) judge(all[p]);
            for (const auto& [shown, first] : firstOfTitle)
                if (all[first].folder != name) judge(all[first]);
            const Pictured* by = nullptr;
            if (replaced.entry.kind == "messagebox") {
                // Another message box in its place, wherever one was pictured.
                for (const auto& [shown, first] : firstOfTitle)
                    if (!by && all[first].entry.kind == "messagebox" && shown != Shows(replaced)) by = &all[first];
            } else if (replaced.entry.kind == "page" &&
                       std::count_if(all.begin() + range.first, all.begin() + range.second,
                                     [&](const Pictured& p) { return Shows(p) == Shows(replaced); }) == 1) {
                // The nearest picture before with another title (the page before, still on the
                // window), else the nearest after.
                for (size_t p = e; p-- > range.first && !by;)
                    if (Shows(all[p]) != Shows(replaced)) by = &all[p];
                for (size_t p = e + 1; p < range.second && !by; ++p)
                    if (Shows(all[p]) != Shows(replaced)) by = &all[p];
            }
            if (!by) continue;
            ++whole;
            if (!WholeCheckCatches(root, scratch, replaced, *by)) {
                std::cout << "the whole check did not name " << Named(replaced) << " replaced by " << Named(*by) << "\n";
                ++missed;
            }
        }
        std::cout << name << ": " << range.second - range.first << " pictures, " << swaps << " swapped titles judged, "
                  << whole << " swapped files checked whole\n";
    }
    std::filesystem::remove_all(scratch);
    std::cout << (missed == 0 ? "swaps: every one caught\n" : "swaps: FAILED, " + std::to_string(missed) + " not caught\n");
    return missed == 0 ? 0 : 1;
}
