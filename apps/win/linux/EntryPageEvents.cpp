/*
 * Records each page and pop-up the wizard shows in the shared PageEvents, under its mutex. The
 * person thread takes these from pending, and the report reads shown and popupsShown. With
 * picturing on, it also asks the UI thread for a picture, which later fills the same EntryShown
 * and wakes the waiters on changed.
 */
#include "apps/win/linux/EntryPageEvents.h"

#include "apps/win/WinSetup.h"
#include "apps/win/linux/Surroundings.h"
#include "host/win/wide.h"

namespace setupapp {

namespace {

void EntryShownAdd(WinSetup& wizard, std::shared_ptr<EntryShown> shown) {
    bool picturing;
    {
        std::lock_guard lock(PageEvents().mutex);
        EntryPageEvents& events = PageEvents();
        events.wizard = &wizard;
        picturing = events.picturing;
        shown->pictureDue = picturing;
        // A pop-up keeps page at -1, so page >= 0 tells the two apart.
        if (shown->page >= 0) events.shown.push_back(shown->page);
        else events.popupsShown.push_back(shown->popup);
        events.pending.push_back(shown);
        events.changed.notify_all();
    }
    // The picture is asked for only after the lock is released, because its callback takes the
    // same mutex and may run at once when the UI thread's queue refuses it.
    if (!picturing) return;
    PictureWizardWhenPainted(wizard, shown->page, shown->popup, [shown](WindowPicture picture) {
        std::lock_guard lock(PageEvents().mutex);
        shown->picture = std::move(picture);
        PageEvents().changed.notify_all();
    });
}

}  // namespace

// A function-local static, built on first use and shared by every thread.
EntryPageEvents& PageEvents() {
    static EntryPageEvents events;
    return events;
}

void ObserveEntryPage(WinSetup& wizard, int32_t page) {
    auto shown = std::make_shared<EntryShown>();
    shown->page = page;
    EntryShownAdd(wizard, shown);
    EntrySurroundings::PageShown(page);
}

void ObserveEntryPopup(WinSetup& wizard, const WCHAR* markupFile) {
    auto shown = std::make_shared<EntryShown>();
    shown->popup = hostwin::ToUtf8(std::u16string_view(markupFile));
    EntryShownAdd(wizard, shown);
}

}  // namespace setupapp
