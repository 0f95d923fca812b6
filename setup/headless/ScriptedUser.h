#pragma once
// A user that answers the wizard's pages from a plan: for each page, by its index, the answers in
// turn, each a few acts (type into an element, tick or untick a box, select a row of the network
// list) ending with Next, Back or Cancel. The user acts when a page waits for them: the setup thread
// waits for an answer, or a closing page shows (the licence, the error pages). An unlisted page gets
// Next (the licence is accepted first); a page that waits more often than it has answers, or more
// than five times, gets Cancel, so no plan can keep a run going for ever. A Next or Back that the
// page does not offer (its button is disabled) is taken as the user giving up: Cancel.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace headless {

class RecordingSetup;

struct UserAct {
    enum Kind { Type, Tick, Untick, Select, Next, Back, Cancel };
    UserAct() = default;
    explicit UserAct(Kind k, std::string e = {}, std::string t = {}, int32_t r = -1)
        : kind(k), element(std::move(e)), text(std::move(t)), row(r) {}

    Kind kind = Next;
    std::string element;  // Type, Tick, Untick
    std::string text;     // Type
    int32_t row = -1;     // Select
};

// One answer: its acts in order; without a closing Next, Back or Cancel it ends with Next.
using UserAnswer = std::vector<UserAct>;

struct UserPlan {
    std::map<int32_t, std::vector<UserAnswer>> answers;  // by page index
};

class ScriptedUser {
public:
    // The most times the user answers one page before cancelling.
    static constexpr int kMostAnswersPerPage = 5;

    // Hooks itself into the host's loop; the host must outlive the run.
    ScriptedUser(RecordingSetup& host, UserPlan plan);

    // What the user did, one line per act ("ConfigureLanPage: type ConfigureLanSsid", "EulaPage:
    // next"); typed texts are never kept, since they may be secrets.
    const std::vector<std::string>& Acts() const { return acts_; }
    // How many times each page was answered.
    int Answered(int32_t page) const;

private:
    void Consider();
    bool WaitsForUser(int32_t page) const;
    void Answer(int32_t page);
    void Do(int32_t page, const UserAct& act);
    void Note(int32_t page, const std::string& what);

    RecordingSetup& host_;
    UserPlan plan_;
    std::map<int32_t, int> answered_;
    std::vector<std::string> acts_;
    // The moment (pages shown, notifications received) the user last answered at.
    size_t lastPages_ = SIZE_MAX;
    size_t lastNotifications_ = SIZE_MAX;
};

}  // namespace headless
