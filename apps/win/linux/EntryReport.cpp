/*
 * Writes the run's report and works out the exit code to end with. Page numbers become names, and
 * a page shown again at once is listed once. The exit code and each router's state are written,
 * then every expectation the scenario names is checked. Each mismatch writes one line and sets the
 * result. The checks run in a fixed order and each sets the result outright, so the last kind that
 * fires wins: a missing picture outranks a plan that could not be acted out, which outranks a
 * difference. With none of these, the program's own exit code is returned.
 */
#include "apps/win/linux/EntryReport.h"

#include "apps/win/linux/EntryOptions.h"
#include "host/win/wide.h"
#include "setup/engine/Setup.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"
#include "tools/routersim/world/RouterWorld.h"

namespace setupapp {

int ReportEntryRun(std::ostream& out, int exitCode, const EntryScenario& scenario, routersim::RouterWorld& world,
                   const std::vector<int32_t>& pagesShown, const std::vector<std::string>& popupsShown,
                   const EntryPersonReport& person) {
    std::vector<std::string> pages;
    for (int32_t page : pagesShown) {
        const Sxi::String text = Setup::GetPageName(page);
        const std::string name = hostwin::ToUtf8(std::u16string_view(text.Units(), static_cast<size_t>(text.Length())));
        // Only repeats next to each other are dropped: pages A, A, B, A are reported as "A B A",
        // and that collapsed list is also what the expected pages are compared with.
        if (pages.empty() || pages.back() != name) pages.push_back(name);
    }
    out << "pages:";
    for (const std::string& page : pages) out << " " << page;
    out << "\nexit code: " << exitCode << "\n";
    int result = exitCode;
    const setuprun::Scenario& expected = scenario.scenario;
    for (const std::string& id : world.Ids()) {
        // A router counts as "factory" exactly when it holds no change from its factory settings.
        // Every id from Ids() is taken to have both a router and a server.
        const bool factory = world.FindRouter(id)->ChangesFromFactory().empty();
        const std::string state = world.FindServer(id)->StateText();
        out << "router " << id << ": " << (factory ? "factory" : "configured") << " " << state << "\n";
        auto texts = scenario.routerTexts.find(id);
        // Each expected text only has to appear somewhere inside the server's state text, as a
        // substring.
        if (texts != scenario.routerTexts.end())
            for (const std::string& text : texts->second)
                if (state.find(text) == std::string::npos) {
                    out << "expected router " << id << " to hold: " << text << "\n";
                    result = kEntryExitDiffers;
                }
        auto router = expected.expect.routers.find(id);
        // The expected state is compared as the same word written above, "factory" or
        // "configured", so any other word always differs.
        if (router != expected.expect.routers.end() && router->second != (factory ? "factory" : "configured")) {
            out << "expected router " << id << ": " << router->second << "\n";
            result = kEntryExitDiffers;
        }
    }
    // The pages are checked only when the scenario names them.
    if (expected.expect.pages && *expected.expect.pages != pages) {
        out << "expected pages differ\n";
        result = kEntryExitDiffers;
    }
    for (const std::string& difference : ReportDesktop(scenario.desktop, popupsShown)) {
        out << "expected " << difference << "\n";
        result = kEntryExitDiffers;
    }
    // The plan could not be acted out (an element it names is not there, or cannot take the act).
    for (const std::string& problem : person.problems) {
        out << "user: " << problem << "\n";
        result = kEntryExitBadInput;
    }
    // Each picture that could not be taken is listed. Its exit code is set last, so it wins over
    // every other finding.
    for (const std::string& picture : person.pictures) {
        out << "no picture: " << picture << "\n";
        result = kEntryExitNoPicture;
    }
    return result;
}

}  // namespace setupapp
