#pragma once
// The element inspector: a developer's window docked to the right of the window that shows a
// live element tree, as tall as it, following it when it moves or resizes and closing with it.
// It lists the inspected element's ancestors (Identifiers; a row selected inspects that ancestor)
// and children (a row selected inspects that child), its view's coordinates and the properties it
// has resolved so far (with "Display All", every property name); a property's value is edited in
// place and set on the element (a text beginning "~" being a binding). In inspect mode (the
// "Inspect" button) the element under the pointer is inspected, outlined by a titled box; hidden
// and collapsed elements, and everything inside them, are never hit. The roots of sheets are
// registered with addSUI so that inspect mode can follow the pointer into a sheet.
#include <map>
#include <string>
#include <vector>

#include "host/mac/NSBox.h"
#include "host/mac/NSButton.h"
#include "host/mac/NSScrollView.h"
#include "host/mac/NSTableView.h"
#include "host/mac/NSWindowController.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/FlippedView.h"

class SUIBaseElement;
class SUIInspectorHeader;

class SUIInspector : public NSWindowController, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    enum Section { kIdentifiers = 0, kChildren = 1, kCoordinates = 2, kProperties = 3 };

    // init: the window, its contents, shown (one reference, the caller's).
    SUIInspector();
    // init, attachTo the window, setSUI the root.
    static SUIInspector* initWithSUI(SUIBaseElement* root, NSWindow* window);

    // The registered roots (sheets' roots), kept for the process.
    static void addSUI(SUIBaseElement* root);
    static void removeSUI(SUIBaseElement* root);
    static std::vector<SUIBaseElement*> suiEnumerator();

    void attachTo(NSWindow* window);
    void setSUI(SUIBaseElement* root);
    void setInspectedElement(SUIBaseElement* element);
    SUIBaseElement* inspectedElement() const { return m_element.get(); }
    SUIBaseElement* attachedRoot() const { return m_attachedRoot.get(); }
    void toggleInspecting(NSObject* sender);
    bool isInspecting() const { return m_inspecting; }
    void mouseMoved(NSEvent* event) override;
    // The top-most visible element under a point of the element's window, or null.
    SUIBaseElement* findTopMostElementIn(SUIBaseElement* element, NSPoint windowPoint);

    void windowDidMove(NSNotification* notification);
    void windowDidResize(NSNotification* notification);
    void windowWillClose(NSNotification* notification);
    void updatePosition();
    void updateElement(NSObject* sender);
    void updateViews();

    NSInteger numberOfRowsInTableView(NSTableView* table) override;
    NSObject* objectValueForTableColumn(NSTableView* table, NSTableColumn* column, NSInteger row) override;
    void setObjectValue(NSTableView* table, NSObject* value, NSTableColumn* column, NSInteger row) override;
    void tableViewSelectionDidChange(NSNotification* notification) override;

    // Open to tests and the tool.
    NSTableView* table(Section section) const { return m_sections[section].table; }
    std::u16string headerText(Section section) const;
    const std::map<std::u16string, std::u16string>& data(Section section) const { return m_sections[section].data; }
    // A table's row names in their shown order.
    std::vector<std::u16string> rowNames(Section section) const;
    NSButton* showAllButton() const { return m_showAllButton; }
    NSButton* inspectButton() const { return m_inspectButton; }
    NSBox* fakeBorder() const { return m_fakeBorder; }

protected:
    ~SUIInspector() override;

private:
    struct SectionParts {
        SUIInspectorHeader* header = nullptr;
        NSTableView* table = nullptr;
        std::map<std::u16string, std::u16string> data;
    };
    void makeSection(const std::u16string& title, NSView* view, SectionParts& section);
    int SectionOf(NSTableView* table) const;
    void updateIdentifiers();
    void updateCoordinates();
    void updateLoadedProperties();
    void setBorderAroundElement(SUIBaseElement* element);
    void ShowAllClicked(NSObject* sender);
    void Observe(NSWindow* window);

    SectionParts m_sections[4];
    NSScrollView* m_scrollView = nullptr;
    FlippedView* m_documentView = nullptr;
    SUIRef<SUIBaseElement> m_root;
    SUIRef<SUIBaseElement> m_element;
    SUIRef<SUIBaseElement> m_attachedRoot;
    NSWindow* m_mainWindow = nullptr;  // retained
    bool m_inspecting = false;
    std::vector<std::u16string> m_allProperties;
    NSButton* m_showAllButton = nullptr;
    NSButton* m_inspectButton = nullptr;
    NSBox* m_fakeBorder = nullptr;
    bool m_updatingSelection = false;
};
