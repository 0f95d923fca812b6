#pragma once
// The pages and pop-ups as the wizard shows them, handed from the UI thread (the wizard's page and
// pop-up observers) to the scripted person and to the report. With pictures on (--pages) each one
// shown also has its picture on the way from the UI thread (EntryPictures.h).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apps/win/linux/EntryPictures.h"
#include "host/win/types.h"

class WinSetup;

namespace setupapp {

// A page (its index) or a pop-up (its markup file, the page then -1) as it was shown.
struct EntryShown {
    int32_t page = -1;
    std::string popup;
    bool pictureDue = false;              // a picture was asked for
    std::optional<WindowPicture> picture;  // once taken, or found impossible
};

struct EntryPageEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<EntryShown>> pending;  // not yet taken by the person
    std::vector<int32_t> shown;
    std::vector<std::string> popupsShown;
    WinSetup* wizard = nullptr;  // read on the UI thread only
    bool ended = false;
    bool picturing = false;  // set before the program starts
};

EntryPageEvents& PageEvents();

// The wizard's observers (WinSetup::SetPageObserver, SetPopupObserver), on the UI thread.
void ObserveEntryPage(WinSetup& wizard, int32_t page);
void ObserveEntryPopup(WinSetup& wizard, const WCHAR* markupFile);

}  // namespace setupapp
