#pragma once
// The person in front of the simulated Mac while the program runs: on the main thread, from a
// perform the run loop repeats in every mode (so also inside a sheet's modal loop), it watches the
// wizard's pages and sheets, pictures each once it is idle (--pages), and acts out the plan's next
// answer for a page only once the page waits for them (shown, and the setup not working), for a sheet
// as soon as it runs. A page the plan leaves alone gets the Next button (the licence accepted
// first), a sheet it leaves alone its Cancel button, unless the plan is empty: then the person only
// looks (a person at the X11 window acts instead). An act that cannot be done is a problem: the
// person gives up, answers every sheet with its confirming button and quits the program.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/mac/linux/MacUserPlan.h"

namespace setupmac {

// The manifest beside the pictures of --pages and --gallery: the name of each picture the run wrote
// there, one a line (tools/setup-run/lib/PictureManifest.h); the next run into the folder removes
// exactly those. Not the Windows entry's "pictures.tsv", which a check of the Windows pictures reads.
constexpr const char* kMacPictureManifest = "SetupMac-pictures.txt";

struct MacPersonReport {
    std::vector<std::string> pages;     // each page shown, by name, in order (a page shown again at once counts once)
    std::vector<std::string> sheets;    // each sheet shown, by its file (or "sheet" when none matched)
    std::vector<std::string> acts;      // "Page: click NextButton" (typed texts are never kept)
    std::vector<std::string> problems;  // acts that could not be done
    std::vector<std::string> logPaths;  // each start's log file
    bool errorPage = false;
    int32_t errorCode = 0;              // the error page's code
    // The stand-in's live objects as the person began each answer to a page, by page: what the
    // program keeps from one visit of a page to the next.
    std::vector<std::pair<std::string, long>> objectsAtAnswers;
    // The wizard's "InternetConnected" as the last page that found it set was shown (the success
    // page's internet warning follows it); unknown when no page did.
    std::optional<bool> internetConnected;
    // The screen gallery (Gallery): each picture written, the states shown, and why it could not run.
    std::vector<std::string> galleryPictures;
    // What the gallery found wrong in the states it showed, each as its kind ("clipped", "text does
    // not fit", "undefined value"), ": ", the picture's path and the element.
    std::vector<std::string> galleryFindings;
    int galleryStates = -1;
    std::string galleryError;
};

// For each page answered more than once: the objects kept from its first answer to its last, per
// later visit ("ConfigureLanPage +37, ..." in the order of the first answers; "" when none).
std::string ObjectsKeptPerVisit(const MacPersonReport& report);

class MacPerson {
public:
    MacPerson(MacUserPlan plan, std::string pagesDir);
    ~MacPerson();
    MacPerson(const MacPerson&) = delete;
    MacPerson& operator=(const MacPerson&) = delete;

    // With an empty plan the person only looks (a person at the X11 window acts instead).
    void LookOnlyWithoutPlan(bool on) { looksOnly_ = on; }
    // Instead of acting out a plan, the person steps through the screen gallery once the licence
    // page waits (every state of the bundle's "ShowAll.xml" pictured into `folder`, pseudo-localized
    // by `pseudoMode`) and then quits the program.
    void Gallery(std::string folder, int pseudoMode) {
        galleryFolder_ = std::move(folder);
        galleryMode_ = pseudoMode;
    }
    // Begins watching the program about to start on the calling (main) thread; End stops it.
    void Begin();
    void End();
    // A start of the program has ended: its setup threads, which a process's end would take with
    // it, are stopped (their waits end); false when one is still running after a while.
    bool StopProgramThreads();
    const MacPersonReport& Report() const { return report_; }

private:
    struct State;
    State* state_;
    MacPersonReport report_;
    bool looksOnly_ = false;
    std::string galleryFolder_;
    int galleryMode_ = 0;
};

}  // namespace setupmac
