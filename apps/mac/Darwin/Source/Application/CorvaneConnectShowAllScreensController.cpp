/*
 * Reads a screen-gallery description into an index of items with their state names and a table of
 * named texts, then shows one state of an item on demand. initWithURL must run first: it parses
 * the document, fills both tables and builds the gallery's own wizard window. loadItem then loads
 * the item's markup with a fresh parser, adds the state's sub-screens (a "PopupContainer" one
 * becomes a sheet held in cachedSheet_), applies property and binding settings from the whole
 * description, the item and the state, and shows the pane. Because the gallery is the parser's
 * localizer, every markup text passes through PseudoLocalize, so changing the mode reloads the
 * current state.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectShowAllScreensController.h"

#include <memory>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectShowAllXml.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "apps/mac/Darwin/Source/MacResources.h"
#include "host/mac/CFArray.h"
#include "host/mac/CFData.h"
#include "setup/engine/SetupLog.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/util/SUIRef.h"

namespace {

// The source name handed to the assertion handler with every broken-description report.
constexpr const char* kShowAllSource = "Darwin/Source/CorvaneConnectShowAllScreensController";

// Built from pointer and count, so the length comes from the u16string rather than from a
// terminator.
Sxi::String ShowAllText(const std::u16string& text) { return Sxi::String(text.c_str(), static_cast<int32_t>(text.size())); }

// A length of 0 answers an empty text without reading Units().
std::u16string ShowAllUnits(const Sxi::String& text) {
    return text.Length() > 0 ? std::u16string(text.Units(), static_cast<size_t>(text.Length())) : std::u16string();
}

// UTF-8 without a terminator, sized from the byte array; used to build assertion messages.
std::string ShowAllUtf8(const std::u16string& text) {
    Sxi::ByteArray bytes = ShowAllText(text).ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

NSString* ShowAllString(const std::u16string& text) {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size());
}

// An empty name for a null element and for an element whose name is null.
std::u16string ShowAllNameOf(SUIElement* element) {
    const char16_t* name = element ? element->elementName() : nullptr;
    return name ? name : u"";
}

// Letters and digits of the texts the screens show: ASCII's, the Latin letters with their accents,
// and every unit of the scripts beyond (Greek on) but their punctuation blocks.
bool ShowAllIsLetterOrDigit(char16_t unit) {
    if ((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return true;
    // Latin-1 Supplement and Latin Extended-A and -B, less the multiplication and division signs:
    // 0xE9 (é) is a letter, 0xD7 (×) is not.
    if (unit >= 0xC0 && unit <= 0x24F) return unit != 0xD7 && unit != 0xF7;
    // Below Greek, everything not matched above (ASCII punctuation and space, Latin-1 symbols,
    // IPA) counts as a separator.
    if (unit < 0x370) return false;
    if (unit >= 0x2000 && unit <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
    if (unit >= 0x3000 && unit <= 0x303F) return false;  // CJK punctuation
    if (unit >= 0xD800 && unit <= 0xDFFF) return false;  // surrogates
    if (unit >= 0xFE30 && unit <= 0xFE6F) return false;  // compatibility punctuation
    // The byte order mark and the replacement character are not letters; every other unit from
    // Greek on that falls outside the ranges above is one.
    return unit != 0xFEFF && unit != 0xFFFD;
}

}  // namespace

// Prefers the running MacSetup; its lambdas ask MacSetup::Running() again on each call, so they
// follow whatever program is running when they are called. An empty localized string counts as
// missing.
ShowAllEnvironment ShowAllEnvironment::OfRunningProgram() {
    ShowAllEnvironment environment;
    if (MacSetup* setup = MacSetup::Running()) {
        environment.resources = setup->GetResourcesPath();
        environment.locale = setup->GetLocale();
        environment.lookupString = [](const Sxi::String& id) -> std::optional<Sxi::String> {
            MacSetup* running = MacSetup::Running();
            Sxi::String text = running ? running->GetLocalizedString(id) : Sxi::String();
            if (text.IsEmpty()) return std::nullopt;
            return text;
        };
        environment.applicationWizard = []() -> SUIHost* {
            MacSetup* running = MacSetup::Running();
            return running ? running->Wizard() : nullptr;
        };
        return environment;
    }
    // Without a running program, the resources come from the main bundle and the texts are in
    // American English.
    environment.resources = macsetup::BundleResourcesFolder(MacSetup::GetMainBundlePath());
    environment.locale = Sxi::Locale::EnglishUS();
    // A shared table, so copies of the environment share one loaded table; the locale is captured
    // by value.
    auto table = std::make_shared<macsetup::MacStringTable>(environment.resources);
    Sxi::Locale locale = environment.locale;
    environment.lookupString = [table, locale](const Sxi::String& id) { return table->Lookup(locale, id); };
    // No application wizard here, so resolveBinding answers nil for every binding.
    environment.applicationWizard = []() -> SUIHost* { return nullptr; };
    return environment;
}

CorvaneConnectShowAllScreensController* CorvaneConnectShowAllScreensController::initWithURL(CFURLRef description,
                                                                                            NSArray* resourceArray,
                                                                                            ShowAllEnvironment environment) {
    std::string bytes;
    // A null URL and an unreadable file both log and answer null; no gallery is made.
    if (!description || !SUIReadFile(SUIPathOfURL(description), bytes)) {
        SetupLog(0, "The screen gallery's description could not be read");
        return nullptr;
    }
    NSData* data = NSData::Make(std::move(bytes));
    NSError* error = nullptr;
    NSXMLDocument* document = NSXMLDocument::initWithData(data, NSXMLNodePreserveWhitespace | NSXMLNodePreserveCDATA, &error);
    // The NSData is released here whether or not parsing succeeded.
    data->release();
    // A document without a root element is treated like one that did not parse; its reference is
    // released before returning.
    if (!document || !document->rootElement()) {
        SetupLog(0, "The screen gallery's description is no XML document");
        if (document) document->release();
        return nullptr;
    }
    // The environment and document are set before the two indexes are built, because both read
    // document_ and createStringTableEntries calls environment_.lookupString.
    auto* gallery = new CorvaneConnectShowAllScreensController;
    gallery->environment_ = std::move(environment);
    gallery->document_ = document;
    if (resourceArray) gallery->resourceArray_ = static_cast<NSArray*>(resourceArray->retain());
    gallery->createNavigationIndex();
    gallery->createStringTableEntries();
    // The gallery's window uses "SableDialogFrame.sui"; if it does not load, wizard_ stays null
    // and every loadItem logs and shows nothing.
    gallery->wizard_ = CorvaneConnectWizard::initWithFrame(gallery->FindResource(u"SableDialogFrame", u"sui"), nullptr, nullptr);
    return gallery;
}

// The sheet goes first, ending any modal loop it runs; each wizard is invalidated before its
// reference is released.
CorvaneConnectShowAllScreensController::~CorvaneConnectShowAllScreensController() {
    ReleaseCachedSheet();
    for (CorvaneConnectWizard* wizard : {wizard_, suiWizard_}) {
        if (!wizard) continue;
        wizard->invalidate();
        wizard->release();
    }
    if (document_) document_->release();
    if (parser_) parser_->release();
    if (resourceArray_) resourceArray_->release();
}

void CorvaneConnectShowAllScreensController::Assert(int line, const std::string& text) {
    SUIAssertionFailed(__func__, this, kShowAllSource, line, text);
}

// An empty extension means the name already carries its own. A lookup with no result answers null;
// a found URL is autoreleased, so callers must have a pool and must not release it.
CFURLRef CorvaneConnectShowAllScreensController::FindResource(const std::u16string& name, const std::u16string& extension) {
    Sxi::String path = macsetup::FindResourceFile(environment_.resources, environment_.locale, ShowAllText(name), ShowAllText(extension));
    if (path.IsEmpty()) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.ToCFString(), kCFURLPOSIXPathStyle, false);
    return url ? static_cast<CFURLRef>(url->autorelease()) : nullptr;
}

// ---- The description --------------------------------------------------------------------------

void CorvaneConnectShowAllScreensController::createNavigationIndex() {
    // Each Item maps to its State names in document order. SetPage children with a PageId are
    // counted; more than one is logged at level 2, since loadItem reads a single PageId.
    for (NSXMLElement* item : showall::enumerateChildrenByName(document_->rootElement(), "Item")) {
        std::u16string name = showall::valueFromAttributeName(item, "Name");
        std::vector<std::u16string> states;
        for (NSXMLElement* state : showall::enumerateChildrenByName(item, "State")) {
            std::u16string stateName = showall::valueFromAttributeName(state, "Name");
            int pages = 0;
            for (NSXMLElement* page : showall::enumerateChildrenByName(state, "SetPage")) {
                std::u16string id;
                pages += showall::valueFromAttributeName(page, "PageId", id) ? 1 : 0;
            }
            if (pages > 1)
                SetupLog(2, "Node found in xml for ShowAllScreens with multiple SetPage nodes. Set name - %1", ShowAllText(stateName));
            // A state with neither a page nor a sub-item is logged but still listed.
            if (pages == 0 && showall::enumerateChildrenByName(state, "AddSubItem").empty())
                SetupLog(2,
                         "Node found in xml for ShowAllScreens with no apparent content.  ShowAllScreensController may "
                         "need to be updated. State name - %1",
                         ShowAllText(stateName));
            states.push_back(stateName);
        }
        // An item with no State lists its own name as its only state: <Item Name="Welcome"/> gives
        // pages_["Welcome"] = {"Welcome"}.
        if (states.empty()) states.push_back(name);
        // A repeated item name keeps its first place in itemOrder_, while its later states replace
        // the earlier ones.
        if (!pages_.count(name)) itemOrder_.push_back(name);
        pages_[name] = states;
    }
}

// An entry with no Name attribute is skipped silently, and an empty Name is reported. A lookup
// that finds nothing leaves no entry, so a StringTableValue that refers to it later ends in
// loadSettings' assertion. For a repeated name, the last text found wins.
void CorvaneConnectShowAllScreensController::createStringTableEntries() {
    for (NSXMLElement* entry : showall::enumerateChildrenByName(document_->rootElement(), "StringTableEntry")) {
        std::u16string name;
        if (!showall::valueFromAttributeName(entry, "Name", name)) continue;
        if (name.empty()) {
            Assert(__LINE__, "StringTableEntry has no name!");
            continue;
        }
        std::optional<Sxi::String> text;
        if (environment_.lookupString) text = environment_.lookupString(ShowAllText(showall::valueFromAttributeName(entry, "StringTableId")));
        if (text) stringTable_[name] = ShowAllUnits(*text);
    }
}

// ---- Showing a state ----------------------------------------------------------------------------

void CorvaneConnectShowAllScreensController::ReleaseCachedSheet() {
    // The field is cleared before hide and abortSheet, so a call reached while these run finds no
    // sheet and returns.
    CorvaneConnectSheet* sheet = cachedSheet_;
    if (!sheet) return;
    cachedSheet_ = nullptr;
    sheet->hide();
    // Ends its modal loop, if it runs: the sheet outlives the loop it runs in.
    sheet->abortSheet();
    sheet->release();
}

void CorvaneConnectShowAllScreensController::loadItem(const std::u16string& item, const std::u16string& state) {
    // Collects the autoreleased URLs of FindResource; it is drained on both exits.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // Keeps the gallery alive for the whole call, including the sheet's modal loop started further
    // down.
    SUIRef<CorvaneConnectShowAllScreensController> keep(this);
    // The previous state's sheet goes before anything loads, so a PopupContainer sub-item builds a
    // fresh one.
    ReleaseCachedSheet();
    NSXMLNode* document = document_;
    // The item node is taken as the state's parent; when the state is not found, the item is
    // looked up alone, so an unknown state still shows the item's page with its defaults.
    NSXMLNode* stateNode = showall::nodeForXPath(
        document, u"//Item[@Name=" + showall::XPathLiteral(item) + u"]/State[@Name=" + showall::XPathLiteral(state) + u"]");
    NSXMLNode* itemNode = stateNode ? stateNode->parent() : showall::nodeForXPath(document, u"//Item[@Name=" + showall::XPathLiteral(item) + u"]");
    // Cleared here; the SetPage below, or a Visible property in loadSettings, can set it again.
    hasCurrentPage_ = false;
    currentPage_.clear();
    if (stateNode) {
        if (NSXMLNode* page = showall::nodeForXPath(stateNode, u"./SetPage/@PageId")) {
            hasCurrentPage_ = true;
            currentPage_ = ShowAllUnits(Sxi::String::FromUtf8(page->Text().c_str()));
        }
    }
    // The item's markup file is its ResourceId, looked up with no extension.
    CFURLRef content = itemNode ? FindResource(showall::valueFromAttributeName(itemNode, "ResourceId"), u"") : nullptr;
    // With no item, file or wizard the call only logs. The sheet is already released and the page
    // cleared, but currentItem_ and currentState_ keep the last shown state.
    if (!itemNode || !content || !wizard_) {
        SetupLog(0, "The gallery has no page for '%1' / '%2'", ShowAllText(item), ShowAllText(state));
        pool->drain();
        return;
    }
    // A new parser for each state, with the gallery as localizer, so the markup's texts pass
    // through localizeString in the current pseudo mode.
    if (parser_) parser_->release();
    parser_ = static_cast<SUIParser*>(SUIParser::parserWithHost(this)->retain());
    parser_->setLocalizer(this);
    wizard_->loadContent(content, parser_);

    SUIElement* root = wizard_->rootElement();
    if (root) {
        // For item "Welcome" and state "Default" the title reads "Test: Welcome / Default".
        root->setValueForProperty((u"Test: " + item + u" / " + state).c_str(), u"Title");
        root->setValueForProperty(u"true", u"CanClose");
        // Forced bindings are set before ResetRoot and the state's settings, so a SetExpression of
        // the same name set later overrides them.
        for (const auto& [name, value] : forcedBindings_) root->setValueForBinding(ShowAllString(value), name.c_str());
        // Sub-screens are added before any settings, so the settings can reach elements that the
        // sub-screens bring in.
        if (stateNode) loadSubItemsFrom(stateNode, document_->rootElement(), root, root, parser_);
        ResetRoot(root, itemNode);
    }
    // The sheet's root gets the same reset and the same description-wide and item settings as the
    // window's.
    if (cachedSheet_ && cachedSheet_->rootElement()) ResetRoot(cachedSheet_->rootElement(), itemNode);
    // The state's own settings come last and override the description-wide and item settings that
    // ResetRoot applied.
    if (stateNode) loadAllSettingsFrom(stateNode);

    // The pane from SetPage or, failing that, the last Visible setting on a child of the content
    // panel.
    if (hasCurrentPage_)
        wizard_->showPaneWithId(currentPage_);
    wizard_->updateSUINow();
    // Centred the first time only: later states keep the window where it was.
    if (!hasCurrentItem_)
        wizard_->showWindowCentered();
    else
        wizard_->showWindow();
    // Current before the sheet's modal loop: a state shown from inside it is the current one after.
    currentItem_ = item;
    currentState_ = state;
    hasCurrentItem_ = true;
    // The local reference keeps the sheet alive through its modal loop even if ReleaseCachedSheet
    // drops cachedSheet_ during it.
    if (CorvaneConnectSheet* sheet = cachedSheet_) {
        SUIRef<CorvaneConnectSheet> keepSheet(sheet);
        sheet->show();
    }
    pool->drain();
}

// The pop-up is closed, the main layer enabled and the pop-up layer collapsed before the settings
// run. The item's settings follow the description-wide ones, so the item's win.
void CorvaneConnectShowAllScreensController::ResetRoot(SUIElement* root, NSXMLNode* itemNode) {
    root->setValueForBinding(ShowAllString(u"false"), u"IsPopupShowing");
    if (SUIElement* main = root->findElementWithId(u"MainLayer")) main->setValueForProperty(u"false", u"Disabled");
    if (SUIElement* popup = root->findElementWithId(u"PopupLayer")) popup->setValueForProperty(u"true", u"Collapsed");
    loadSettings(document_->rootElement(), root);
    loadSettings(itemNode, root);
}

// Walks a state's AddSubItem children and recurses into each sub-item's own state; a sub-item
// without a State attribute uses the enclosing state's name.
void CorvaneConnectShowAllScreensController::loadSubItemsFrom(NSXMLNode* node, NSXMLNode* rootXML, SUIElement* parent,
                                                              SUIElement* rootElement, SUIParser* parser) {
    std::u16string enclosingState = showall::valueFromAttributeName(node, "Name");
    for (NSXMLElement* add : showall::enumerateChildrenByName(node, "AddSubItem")) {
        std::u16string subItem = showall::valueFromAttributeName(add, "SubItem");
        std::u16string containerId = showall::valueFromAttributeName(add, "ContainerId");
        std::u16string subState;
        if (!showall::valueFromAttributeName(add, "State", subState)) subState = enclosingState;
        SUIElement* added = nullptr;
        if (containerId == u"PopupContainer") {
            // Only one sheet is cached: a later PopupContainer replaces an earlier one.
            ReleaseCachedSheet();
            auto* sheet = (new CorvaneConnectSheet)
                              ->initWithContent(FindResource(subItem, u""), FindResource(u"SableDialogFrame", u"sui"),
                                                FindResource(u"popup_mac", u"png"), this, rootElement, parser);
            // initWithContent answering null leaves no sheet cached; the earlier one is already
            // released.
            if (!sheet) continue;  // logged; the state shows without its pop-up
            cachedSheet_ = sheet;
            SUIElement* sheetRoot = sheet->rootElement();
            // The pop-up's layout direction follows the locale, and it receives the forced
            // bindings too.
            sheetRoot->setValueForBinding(ShowAllString(environment_.locale.IsRightToLeft() ? u"RightToLeft" : u"LeftToRight"),
                                          u"LayoutDirection");
            for (const auto& [name, value] : forcedBindings_) sheetRoot->setValueForBinding(ShowAllString(value), name.c_str());
            // Deeper levels treat the sheet's root as their root element.
            rootElement = sheetRoot;
            added = sheetRoot;
        } else {
            CFURLRef url = FindResource(subItem, u"");
            SUIRef<SUIElement> loaded(url ? parser->loadFile(url) : nullptr);
            if (!loaded) {
                SetupLog(0, "The gallery's sub-screen '%1' could not be loaded", ShowAllText(subItem));
                continue;
            }
            // An "OverlapPanel" is not kept itself: its children move into the wizard's content
            // panel, and that panel becomes the parent for the next level.
            if (ShowAllNameOf(loaded.get()) == u"OverlapPanel") {
                SUIElement* contentPanel = wizard_ ? wizard_->contentPanel() : nullptr;
                if (!contentPanel) {
                    Assert(__LINE__, "Could not find container element DialogContent");
                    continue;
                }
                for (SUIElement* child : loaded->children()) {
                    // Each child is held while it is between the loaded panel and the content
                    // panel.
                    SUIRef<SUIElement> keepChild(child);
                    loaded->removeChild(child);
                    contentPanel->addChild(child);
                }
                added = contentPanel;
            } else {
                // The container is looked up under the element that the enclosing level added, or
                // under the root at the top level.
                SUIElement* container = parent ? parent->findElementWithId(containerId.c_str()) : nullptr;
                if (!container) {
                    // Reported, and the sub-screen is left out rather than added nowhere.
                    Assert(__LINE__, "Could not find container element " + ShowAllUtf8(containerId));
                    continue;
                }
                container->addChild(loaded.get());
                added = loaded.get();
            }
        }
        // The sub-item's own entry is found in the description by its ResourceId; only when the
        // wanted state exists there is it walked in turn, with the element just added as parent.
        NSXMLNode* subItemNode =
            showall::nodeForXPath(rootXML, u"//SubItem[@ResourceId=" + showall::XPathLiteral(subItem) + u"]");
        NSXMLNode* subStateNode =
            subItemNode ? showall::nodeForXPath(subItemNode, u"./State[@Name=" + showall::XPathLiteral(subState) + u"]") : nullptr;
        if (subStateNode) loadSubItemsFrom(subStateNode, rootXML, added, rootElement, parser);
    }
}

// A null node or element does nothing, so callers can pass a sheet root that does not exist.
// PopupLayer targets and the IsPopupShowing binding are skipped, so ResetRoot's closed pop-up
// stays closed.
void CorvaneConnectShowAllScreensController::loadSettings(NSXMLNode* node, SUIElement* element) {
    if (!node || !element) return;
    SUIElement* contentPanel = wizard_ ? wizard_->contentPanel() : nullptr;
    for (NSXMLElement* set : showall::enumerateChildrenByName(node, "SetProperty")) {
        std::u16string targetId = showall::valueFromAttributeName(set, "TargetId");
        if (targetId == u"PopupLayer") continue;
        SUIElement* target = element->findElementWithId(targetId.c_str());
        if (!target) {
            SetupLog(2, "Target element could not be found: '%1'", ShowAllText(targetId));
            continue;
        }
        std::u16string property = showall::valueFromAttributeName(set, "Property");
        std::u16string value = showall::valueFromAttributeName(set, "Value");
        target->setValueForProperty(value.c_str(), property.c_str());
        // A Visible=true on a direct child of the content panel records that child as the current
        // page: TargetId="Page2" makes currentPage_ "Page2".
        if (value == u"true" && property == u"Visible" && contentPanel && target->parent() == contentPanel) {
            hasCurrentPage_ = true;
            currentPage_ = targetId;
        }
    }
    for (NSXMLElement* set : showall::enumerateChildrenByName(node, "SetExpression")) {
        std::u16string name = showall::valueFromAttributeName(set, "Name");
        if (name == u"IsPopupShowing") continue;
        std::u16string value;
        // StringValue is tried first, then BooleanValue, then NumberValue, and only then a
        // StringTableValue named in stringTable_.
        bool found = showall::valueFromAttributeName(set, "StringValue", value) ||
                     showall::valueFromAttributeName(set, "BooleanValue", value) ||
                     showall::valueFromAttributeName(set, "NumberValue", value);
        std::u16string entry;
        if (!found && showall::valueFromAttributeName(set, "StringTableValue", entry)) {
            auto text = stringTable_.find(entry);
            if (text != stringTable_.end()) {
                value = text->second;
                found = true;
            }
        }
        // A binding an element declares for itself (a hint panel's) is set on that element: the
        // root's value would never reach past its declaration.
        SUIElement* target = element;
        std::u16string targetId;
        if (showall::valueFromAttributeName(set, "TargetId", targetId)) {
            target = element->findElementWithId(targetId.c_str());
            if (!target) {
                SetupLog(2, "Target element could not be found: '%1'", ShowAllText(targetId));
                continue;
            }
        }
        // A value that cannot be found is reported, and the binding is set to nil rather than
        // keeping an earlier value.
        if (!found) {
            Assert(__LINE__, "Value not found for expression: '" + ShowAllUtf8(name) + "'");
            target->setValueForBinding(nullptr, name.c_str());
            continue;
        }
        target->setValueForBinding(ShowAllString(value), name.c_str());
    }
}

// Follows the same AddSubItem walk as loadSubItemsFrom and applies each level's settings to both
// the window's root and the sheet's root, so settings from a sub-item or pop-up state reach
// whichever one holds their targets.
void CorvaneConnectShowAllScreensController::loadAllSettingsFrom(NSXMLNode* stateNode) {
    SUIElement* root = wizard_ ? wizard_->rootElement() : nullptr;
    SUIElement* sheetRoot = cachedSheet_ ? cachedSheet_->rootElement() : nullptr;
    loadSettings(stateNode, root);
    loadSettings(stateNode, sheetRoot);
    std::u16string enclosingState = showall::valueFromAttributeName(stateNode, "Name");
    for (NSXMLElement* add : showall::enumerateChildrenByName(stateNode, "AddSubItem")) {
        std::u16string subItem = showall::valueFromAttributeName(add, "SubItem");
        std::u16string subState;
        if (!showall::valueFromAttributeName(add, "State", subState)) subState = enclosingState;
        NSXMLNode* subItemNode =
            showall::nodeForXPath(document_->rootElement(), u"//SubItem[@ResourceId=" + showall::XPathLiteral(subItem) + u"]");
        // A sub-item with no entry in the description adds no settings, and its states are not
        // visited.
        if (!subItemNode) continue;
        loadSettings(subItemNode, root);
        loadSettings(subItemNode, sheetRoot);
        if (NSXMLNode* subStateNode = showall::nodeForXPath(subItemNode, u"./State[@Name=" + showall::XPathLiteral(subState) + u"]"))
            loadAllSettingsFrom(subStateNode);
    }
}

// Any earlier bare-markup window is closed first; if the file is not found, no window remains.
void CorvaneConnectShowAllScreensController::loadSUI(const std::u16string& fileName) {
    if (suiWizard_) {
        suiWizard_->invalidate();
        suiWizard_->release();
        suiWizard_ = nullptr;
    }
    suiWizard_ = CorvaneConnectWizard::initWithFrame(FindResource(fileName, u""), nullptr, nullptr);
    if (!suiWizard_) return;
    suiWizard_->updateSUINow();
    suiWizard_->showWindow();
}

// Reloading the current state makes a new parser read the markup again, so the new mode applies to
// every text.
void CorvaneConnectShowAllScreensController::setPseudoLocalized(int mode) {
    pseudoLocalized_ = mode;
    if (hasCurrentItem_) loadItem(currentItem_, currentState_);
}

NSWindow* CorvaneConnectShowAllScreensController::window() const { return wizard_ ? wizard_->window() : nullptr; }

SUIElement* CorvaneConnectShowAllScreensController::SUI() const { return wizard_ ? wizard_->rootElement() : nullptr; }

// ---- Pseudo-localization ------------------------------------------------------------------------

NSString* CorvaneConnectShowAllScreensController::localizeString(const NSString* text) {
    // A nil text is treated as empty, which becomes "#" in every mode except none.
    return ShowAllString(PseudoLocalize(text ? text->Units() : std::u16string()));
}

// Splits the text into runs of letters and digits and runs of everything else, stretches the
// former and keeps the latter. With factor 2, "Next step" becomes "Next#### step####".
std::u16string CorvaneConnectShowAllScreensController::PseudoLocalize(const std::u16string& text) {
    double factor = 1;
    switch (pseudoLocalized_) {
    case kPseudoNone: return text;
    case kPseudoRandom: break;
    case kPseudoOneAndAHalf: factor = 1.5; break;
    case kPseudoTwice: factor = 2; break;
    case kPseudoThrice: factor = 3; break;
    default: Assert(__LINE__, "Unhandled pseudo-localization mode\n"); return text;
    }
    std::u16string result, run;
    bool runIsWord = true;  // the empty run at the start counts as a word: a leading blank gets a "#"
    for (char16_t unit : text) {
        if (pseudoLocalized_ == kPseudoRandom) {
            // A linear congruential step for each unit, with wraparound on unsigned overflow. The
            // factor of 1 to 4 comes from bits 16 and up, and a run is stretched by the factor
            // drawn at the unit that ends it. randomState_ persists across calls, so each reload
            // stretches differently.
            randomState_ = randomState_ * 1103515245u + 12345u;
            factor = 1 + static_cast<double>((randomState_ >> 16) % 4);
        }
        bool word = ShowAllIsLetterOrDigit(unit);
        if (word && !runIsWord) {
            result += run;
            run.clear();
        } else if (!word && runIsWord) {
            result += stringFromString(run, factor);
            run.clear();
        }
        runIsWord = word;
        run += unit;
    }
    // The last run is flushed here; for an empty text the empty word run becomes "#".
    result += runIsWord ? stringFromString(run, factor) : run;
    return result;
}

std::u16string CorvaneConnectShowAllScreensController::stringFromString(const std::u16string& text, double factor) {
    // The length is rounded down and is never below 1: "Hi" × 1.5 gives 3 units, "Hi#"; a factor
    // below 1 cuts, so "Hello" × 0.5 gives "He".
    double scaled = static_cast<double>(text.size()) * factor;
    size_t length = scaled < 1 ? 1 : static_cast<size_t>(scaled);
    if (text.size() >= length) return text.substr(0, length);
    return text + std::u16string(length - text.size(), u'#');
}

// ---- SUIHost ------------------------------------------------------------------------------------

bool CorvaneConnectShowAllScreensController::windowElementShouldClose(SUIElement* window) {
    (void)window;
    ReleaseCachedSheet();
    return true;
}

// Accepts every focus change and text edit, and does not consume keystrokes, so the screens behave
// as their markup defines.
bool CorvaneConnectShowAllScreensController::handleFocusChanged(SUIElement* element, bool withFocus) {
    (void)element;
    (void)withFocus;
    return true;
}

bool CorvaneConnectShowAllScreensController::canElementChangeTextTo(SUIElement* element, const NSString* text) {
    (void)element;
    (void)text;
    return true;
}

bool CorvaneConnectShowAllScreensController::handleKeystroke(const NSString* keystroke, SUIElement* element) {
    (void)keystroke;
    (void)element;
    return false;
}

bool CorvaneConnectShowAllScreensController::handleControlInController(SUIElement* element) {
    (void)element;
    return true;
}

// Any control hit hides the cached sheet without releasing it.
void CorvaneConnectShowAllScreensController::controlHit(SUIElement* element) {
    (void)element;
    if (cachedSheet_) cachedSheet_->hide();
}

// Bindings that no element defines are resolved by the application's wizard; without one, the
// answer is nil.
NSObject* CorvaneConnectShowAllScreensController::resolveBinding(const NSString* identifier) {
    SUIHost* wizard = environment_.applicationWizard ? environment_.applicationWizard() : nullptr;
    return wizard ? wizard->resolveBinding(identifier) : nullptr;
}

CFURLRef CorvaneConnectShowAllScreensController::resourceFileWithName(const NSString* name) {
    return FindResource(name ? name->Units() : std::u16string(), u"");
}

// Tries the name as given, then with ASCII capitals lowered: "Logo.png", then "logo.png". isFile
// makes no difference.
CFURLRef CorvaneConnectShowAllScreensController::imageByName(const NSString* name, bool isFile) {
    (void)isFile;
    std::u16string text = name ? name->Units() : std::u16string();
    if (CFURLRef url = FindResource(text, u"")) return url;
    std::u16string lower = text;
    for (char16_t& unit : lower)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    return FindResource(lower, u"");
}
