// update-road: runs the self-update road once and shows it. The program (Setup.exe 1.0.0.0 of the
// "update-road" scenario) asks the in-process update service simulator, downloads the offered
// version into memory, checks and unpacks it and relaunches into it; the tool then runs that new
// instance. No deletion is left for the computer's restart.
// With --fault it shows how the run goes on without the update instead.
#include <cstdio>
#include <string>

#include "host/sim/PendingDeletions.h"
#include "tools/support/CommandLine.h"
#include "tools/update-road/lib/UpdateRoad.h"

namespace {

const char kUsage[] =
    "usage: update-road [options]\n"
    "  --offer VERSION      the version the simulator offers (default 2.0.0.7)\n"
    "  --fault F            a fault of the simulator (see updatesim --help; repeatable)\n"
    "  --scenario PATH      another scenario file (default: the shipped update-road)\n"
    "exit status 0 when the road went as expected: with an update, the relaunched instance ran as the\n"
    "update with the offered version and the service saw one query; with a fault, no relaunch and\n"
    "nothing left in the update folder.\n";

void Print(const char* title, const std::vector<std::string>& lines) {
    printf("== %s\n", title);
    for (const std::string& line : lines) printf("   %s\n", line.c_str());
}

bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line.find(wanted) != std::string::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    updateroad::RoadOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (toolsupport::IsHelpOption(option)) return toolsupport::PrintUsage(kUsage);
        if (std::string mistake = toolsupport::OptionMistake(option, i + 1 < argc, {"--offer", "--fault", "--scenario"});
            !mistake.empty())
            return toolsupport::UsageMistake("update-road", mistake);
        const std::string value = argv[++i];
        if (option == "--offer") {
            options.offer = value;
        } else if (option == "--fault") {
            options.faults.push_back(value);
        } else if (option == "--scenario") {
            options.scenario = value;
        }
    }

    updateroad::UpdateRoad road(options);
    if (!road.Ready()) {
        fprintf(stderr, "update-road: %s\n", road.Error().c_str());
        return 1;
    }
    printf("update-road: update service at %s, offering %s%s\n", road.Server().BaseUrl().c_str(), options.offer.c_str(),
           options.faults.empty() ? "" : " with faults");
    fflush(stdout);

    const updateroad::InstanceReport first = road.RunInstance("");
    Print("log of the first instance", first.log);
    Print("deletions pending for the next restart", road.Machine().State<sim::PendingDeletions>().List());
    Print("update folder", road.FilesUnder(road.UpdateFolder()));

    bool expected = true;
    if (first.relaunch) {
        printf("== started %s\n   command line: %s\n", first.relaunch->image.c_str(), first.relaunch->commandLine.c_str());
        const updateroad::InstanceReport second = road.RunRelaunched(*first.relaunch);
        Print("log of the relaunched instance", second.log);
        Print("global properties of the relaunched instance", second.globalWrites);
        // Left for a later start of the program, which removes it (nothing is left to the restart).
        Print("update folder after the relaunched instance", road.FilesUnder(road.UpdateFolder()));
        expected = Has(second.log, "Running as update") && Has(second.log, "Skipping update check") &&
                   Has(second.globalWrites, "IsUpdate=true") && Has(second.globalWrites, "Version=" + options.offer) &&
                   Has(second.steps, "WiringInstructions");
    } else {
        printf("== no relaunch; the run went on: %s\n", Has(first.steps, "WiringInstructions") ? "yes" : "no");
        expected = options.faults.empty() ? false
                                          : Has(first.steps, "WiringInstructions") &&
                                                road.FilesUnder(road.UpdateFolder()).empty();
    }
    std::vector<std::string> requests;
    for (const auto& record : road.Service().Requests()) requests.push_back(record.Line());
    Print("requests the update service saw", requests);
    if (road.Service().Count("query") != 1) expected = false;
    printf("update-road: %s\n", expected ? "as expected" : "NOT as expected");
    return expected ? 0 : 1;
}
