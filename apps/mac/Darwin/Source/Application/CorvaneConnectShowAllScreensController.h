#pragma once
// The screen gallery: shows any state of any wizard page without running the setup. A description
// document ("ShowAll.xml") lists the pages (Item, with the markup file as ResourceId), their states
// (State: the pane to show, SetPage; the sub-screens and pop-ups to add, AddSubItem; properties and
// bindings to set, SetProperty and SetExpression, a binding on the root or, with a TargetId, on the
// element of that id) and named string-table texts (StringTableEntry).
// The gallery loads a page into a wizard window of its own, applies one state, shows a pop-up state
// as a sheet, and can stretch every text by a pseudo-localization factor to try the layout against
// long translations. A developer tool: the Linux entry's gallery switch steps through it
// (ShowAllGallery.h); nothing in the shipped program opens it.
//
// Broken descriptions are reported through the thread's assertion handler (source
// "Darwin/Source/CorvaneConnectShowAllScreensController") and the gallery goes on: a sub-screen
// whose container is missing is left out, a SetExpression without a value sets the binding to nil.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/mac/CFURL.h"
#include "host/mac/NSXMLDocument.h"
#include "sui/mac/lib/public/SUIElement.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

class CorvaneConnectSheet;
class CorvaneConnectWizard;
class NSWindow;

// Where the gallery finds its files and texts.
struct ShowAllEnvironment {
    Sxi::String resources;  // the bundle's resources folder
    Sxi::Locale locale;     // the language whose files and strings are shown
    // The string table's text of an id (nothing when missing).
    std::function<std::optional<Sxi::String>(const Sxi::String& id)> lookupString;
    // The application's wizard, which resolves the bindings no element defines; may be null.
    std::function<SUIHost*()> applicationWizard;
    // The running program's (MacSetup) when there is one; else the main bundle's resources in
    // American English, with the string table read from there.
    static ShowAllEnvironment OfRunningProgram();
};

class CorvaneConnectShowAllScreensController : public NSObject, public SUIHost, public Localizer {
public:
    // Pseudo-localization modes: the text as it is, stretched at random (1 to 4 times, drawn anew for
    // every character), 1.5, 2 and 3 times.
    enum PseudoMode { kPseudoNone = 0, kPseudoRandom = 1, kPseudoOneAndAHalf = 3, kPseudoTwice = 4, kPseudoThrice = 5 };

    // A new gallery (one reference) of the description file, or null when it cannot be read.
    static CorvaneConnectShowAllScreensController* initWithURL(CFURLRef description, NSArray* resourceArray,
                                                               ShowAllEnvironment environment);

    // Shows a state of an item (a pop-up state runs its sheet's modal loop until something ends it).
    void loadItem(const std::u16string& item, const std::u16string& state);
    // Shows a bare markup file as the frame of a wizard window of its own.
    void loadSUI(const std::u16string& fileName);
    void setPseudoLocalized(int mode);
    int pseudoLocalized() const { return pseudoLocalized_; }

    // Item name to its state names, and the item names in document order.
    const std::map<std::u16string, std::vector<std::u16string>>& pagesDictionary() const { return pages_; }
    const std::vector<std::u16string>& itemNames() const { return itemOrder_; }
    const std::map<std::u16string, std::u16string>& stringTableDictionary() const { return stringTable_; }
    const std::u16string& currentItem() const { return currentItem_; }
    const std::u16string& currentState() const { return currentState_; }
    // The pane the current state shows (hasCurrentPage false: none).
    const std::u16string& currentPage() const { return currentPage_; }
    bool hasCurrentPage() const { return hasCurrentPage_; }
    NSWindow* window() const;
    SUIElement* SUI() const;
    CorvaneConnectWizard* wizard() const { return wizard_; }
    CorvaneConnectSheet* cachedSheet() const { return cachedSheet_; }
    // Bindings set on every page and pop-up the gallery loads.
    void setForcedBinding(const std::u16string& name, const std::u16string& value) { forcedBindings_[name] = value; }

    // ---- Localizer ----
    NSString* localizeString(const NSString* text) override;
    // The text as the mode has it.
    std::u16string PseudoLocalize(const std::u16string& text);
    // A text of max(1, length x factor) units: cut, or padded with "#".
    static std::u16string stringFromString(const std::u16string& text, double factor);

    // ---- SUIHost ----
    void scheduleUpdate() override {}
    bool windowElementShouldClose(SUIElement* window) override;
    bool handleFocusChanged(SUIElement* element, bool withFocus) override;
    bool canElementChangeTextTo(SUIElement* element, const NSString* text) override;
    bool handleKeystroke(const NSString* keystroke, SUIElement* element) override;
    bool handleControlInController(SUIElement* element);
    void controlDoubleClicked(SUIElement* element) override { (void)element; }
    void controlHit(SUIElement* element) override;
    NSObject* resolveBinding(const NSString* identifier) override;
    CFURLRef resourceFileWithName(const NSString* name) override;
    CFURLRef imageByName(const NSString* name, bool isFile) override;
    NSArray* resourcesURLs() override { return resourceArray_; }

protected:
    CorvaneConnectShowAllScreensController() = default;
    ~CorvaneConnectShowAllScreensController() override;

private:
    void createNavigationIndex();
    void createStringTableEntries();
    void loadSubItemsFrom(NSXMLNode* node, NSXMLNode* rootXML, SUIElement* parent, SUIElement* rootElement, SUIParser* parser);
    void loadSettings(NSXMLNode* node, SUIElement* element);
    void loadAllSettingsFrom(NSXMLNode* stateNode);
    void ResetRoot(SUIElement* root, NSXMLNode* itemNode);
    void ReleaseCachedSheet();
    // The file URL of "name.extension" by the resource lookup (autoreleased), or nil.
    CFURLRef FindResource(const std::u16string& name, const std::u16string& extension);
    // Reports a broken description to the thread's assertion handler.
    void Assert(int line, const std::string& text);

    ShowAllEnvironment environment_;
    CorvaneConnectWizard* wizard_ = nullptr;     // retained
    CorvaneConnectWizard* suiWizard_ = nullptr;  // retained
    CorvaneConnectSheet* cachedSheet_ = nullptr;  // retained
    NSXMLDocument* document_ = nullptr;          // retained
    SUIParser* parser_ = nullptr;                // retained: the current state's reader
    std::map<std::u16string, std::vector<std::u16string>> pages_;
    std::vector<std::u16string> itemOrder_;
    std::map<std::u16string, std::u16string> stringTable_;
    int pseudoLocalized_ = kPseudoNone;
    NSArray* resourceArray_ = nullptr;  // retained
    std::u16string currentItem_, currentState_, currentPage_;
    bool hasCurrentItem_ = false, hasCurrentPage_ = false;
    std::map<std::u16string, std::u16string> forcedBindings_;
    unsigned randomState_ = 0x2545F491u;
};
