/*
 * Loads an entry scenario and lays out the simulated computer's files. The scenario document is
 * read once. The router texts and the desktop expectations are taken from it before the document
 * is serialized again for setup-run's parser. The scenario's name comes from the file's stem and
 * its base folder from the file's folder.
 */
#include "apps/win/linux/EntryScenario.h"

#include <filesystem>
#include <stdexcept>

#include "host/input/InputFile.h"
#include "host/sim/Machine.h"

namespace setupapp {

std::string ReadEntryFile(const std::string& path) {
    std::string bytes, why;
    if (!hostinput::ReadInputFile(path, bytes, why)) throw std::runtime_error(hostinput::CannotRead(path, why));
    return bytes;
}

EntryScenario LoadEntryScenario(const std::string& path) {
    EntryScenario loaded;
    nlohmann::json document = setuprun::ReadScenarioDocument(path);
    loaded.routerTexts = setuprun::TakeExpectedRouterTexts(document);
    try {
        loaded.desktop = TakeDesktopExpect(document);
    } catch (const std::runtime_error& error) {
        throw setuprun::BadScenario(error.what());
    }
    const std::filesystem::path file(path);
    loaded.scenario = setuprun::ParseScenario(document.dump(), file.stem().string(), file.parent_path());
    return loaded;
}

void PutEntryResources(sim::Machine& machine, const std::string& shipped, const std::string& model) {
    const std::string exe = machine.ExecutablePath();
    // This is the executable's folder: "C:\App\Setup.exe" gives "C:\App". A path with no backslash
    // is kept whole.
    const std::string beside = exe.substr(0, exe.find_last_of('\\'));
    const std::string folder = beside + "\\Setup.app\\Contents\\Resources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = std::filesystem::relative(entry.path(), shipped).string();
        // Host separators become Windows ones, so "Setup.app/Contents/Resources/theme.json" is
        // written as "Setup.app\Contents\Resources\theme.json" beside the executable.
        for (char& c : relative)
            if (c == '/') c = '\\';
        // Each file is read whole. A host file that cannot be read throws std::runtime_error,
        // which leaves the copy partly done.
        machine.disk().WriteFile(beside + "\\" + relative, ReadEntryFile(entry.path().string()));
    }
    machine.disk().WriteFile(folder + "\\model.txt", model);
}

}  // namespace setupapp
