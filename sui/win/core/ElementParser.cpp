#include "sui/win/core/ElementParser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiText.h"

namespace {

constexpr const WCHAR* kResourcesNamespace = u"urn:schemas:sable-net:sui:resources:";
constexpr const WCHAR* kExpressionsNamespace = u"urn:schemas:sable-net:sui:expressions:";
constexpr const WCHAR* kPropertyElement = u"urn:schemas:sable-net:sui:expressions:Property";
constexpr const WCHAR* kAnnotationsNamespace = u"urn:schemas:sable-net:sui:annotations:";

bool IsResourceName(const WCHAR* name) {
    return PrefixMatches(name, u"Resource.") || PrefixMatches(name, kResourcesNamespace);
}

}  // namespace

const WCHAR* GlyphText(const WCHAR* name) {
    static const struct {
        const WCHAR* name;
        const WCHAR* text;
    } kGlyphs[] = {
        {u"CopyrightMark", u"\u00A9"}, {u"EmDash", u"\u2014"},       {u"EnDash", u"\u2013"},
        {u"LineBreak", u"\r\n"},        {u"NoBreakSpace", u"\u00A0"}, {u"RegisteredMark", u"\u00AE"},
        {u"Space", u" "},               {u"TradeMark", u"\u2122"},
    };
    for (const auto& glyph : kGlyphs)
        if (StringsEqual(glyph.name, name)) return glyph.text;
    return nullptr;
}

ElementParser::~ElementParser() = default;

Element* ElementParser::ParseText(const WCHAR* text, Element* parent) {
    const WCHAR* t = text ? text : u"";
    return Run(t, static_cast<size_t>(TextLength(t)) * sizeof(WCHAR), true, nullptr, parent);
}

Element* ElementParser::ParseBuffer(const void* bytes, size_t length, Element* parent) {
    return Run(bytes, length, false, nullptr, parent);
}

Element* ElementParser::ParseUtf8(const char* text, Element* parent) {
    const char* t = text ? text : "";
    return Run(t, std::strlen(t), false, nullptr, parent);
}

Element* ElementParser::ParseResource(const WCHAR* identifier, Element* parent) {
    return Run(nullptr, 0, false, identifier ? identifier : u"", parent);
}

int ElementParser::OpenElementCount() const {
    return enclosingOpenElements_ + static_cast<int>(stack_.size()) - (hasParent_ ? 1 : 0);
}

Element* ElementParser::Run(const void* bytes, size_t length, bool utf16, const WCHAR* identifier, Element* parent) {
    Reset();
    root_ = nullptr;
    stack_.clear();
    kind_ = Kind::None;
    hasParent_ = parent != nullptr;
    // What the parent holds now, so that a failure removes exactly what this parse added.
    std::vector<Element*> before;
    ToolTip* toolTipBefore = parent ? parent->GetToolTip() : nullptr;
    const bool topLevel = !sharedBudget_;
    if (topLevel) ownBudget_ = ReadBudget{0, Element::kMaxDefaultsApplications, parent, toolTipBefore, nullptr};
    size_t chainLength = includeChain_.size();
    try {
        if (parent) {
            for (int i = 0; i < parent->GetChildCount(); ++i) before.push_back(parent->GetChild(i));
            stack_.push_back(ElementParserEntry{parent, {}, false});
            root_ = parent;
        }
        if (identifier) {
            ResourceReference reference(identifier);
            includeChain_.push_back(&reference);
            SuiXmlParserBase::ParseResource(identifier);
        } else {
            Parse(bytes, length, utf16);
        }
    } catch (const std::bad_alloc&) {
        StopWithError();
    }
    includeChain_.resize(chainLength);

    Element* result = root_;
    // Only the top-level read gives the parent's own tip back; an included document that fails
    // fails its includer too.
    ToolTip* displaced = topLevel ? std::exchange(ownBudget_.displacedToolTip, nullptr) : nullptr;
    if (HasError()) {
        if (parent) RemoveAddedChildren(parent, before, toolTipBefore, displaced);
        else delete root_;
        result = nullptr;
    } else {
        delete displaced;
    }
    stack_.clear();
    root_ = nullptr;
    kind_ = Kind::None;
    return result;
}

void ElementParser::RemoveAddedChildren(Element* parent, const std::vector<Element*>& before, ToolTip* toolTipBefore,
                                        ToolTip* restoredToolTip) {
    for (int i = parent->GetChildCount() - 1; i >= 0; --i) {
        Element* child = parent->GetChild(i);
        if (std::find(before.begin(), before.end(), child) != before.end()) continue;
        delete parent->RemoveChild(i);
    }
    if (parent->GetToolTip() != toolTipBefore) parent->SetToolTip(restoredToolTip);
    else delete restoredToolTip;
}

// ---- Elements ---------------------------------------------------------------------------------

void ElementParser::OnStartElement(const WCHAR* name, const WCHAR** attributes) {
    switch (kind_) {
        case Kind::Glyph: return ReportError(u"Glyph elements cannot have children.");
        case Kind::Resource: return ReportError(u"Resource elements cannot have children.");
        case Kind::Property: return ReportError(u"Property elements cannot have children.");
        default: break;
    }
    if (IsResourceName(name)) return StartResource(name, attributes);
    if (PrefixMatches(name, kExpressionsNamespace)) return StartPropertyDeclaration(name, attributes);
    if (const WCHAR* glyph = GlyphText(name)) return StartGlyph(name, glyph, attributes);
    StartUiElement(name, attributes);
}

void ElementParser::StartResource(const WCHAR* name, const WCHAR** attributes) {
    SuiString message;
    if (!IsRootStarted()) {
        message.Format(u"'%1' cannot be the root element.", name);
        return ReportError(message.c_str());
    }
    ElementResource* resource = CreateResource(name, attributes);
    if (!resource) return;  // reported
    if (!AddResourceTo(CurrentElement(), resource)) return StopWithError();
    kind_ = Kind::Resource;
}

void ElementParser::StartPropertyDeclaration(const WCHAR* name, const WCHAR** attributes) {
    SuiString message;
    if (!StringsEqual(name, kPropertyElement)) {
        message.Format(u"Unknown element type '%1'.", name);
        return ReportError(message.c_str());
    }
    DeclareProperty(CurrentElement(), attributes);
    if (!HasError()) kind_ = Kind::Property;
}

void ElementParser::StartGlyph(const WCHAR* name, const WCHAR* text, const WCHAR** attributes) {
    SuiString message;
    if (!IsRootStarted()) {
        message.Format(u"Glyph element '%1' cannot be the root element.", name);
        return ReportError(message.c_str());
    }
    if (attributes[0]) {
        message.Format(u"Glyph element '%1' does not have any properties.", name);
        return ReportError(message.c_str());
    }
    ElementParserEntry& entry = stack_.back();
    // A glyph that is white space itself replaces the white space before it.
    if (!entry.endsWithGlyph && IsWhitespaceChar(text[0])) {
        int keep = entry.pendingText.GetLength();
        while (keep > 0 && IsWhitespaceChar(entry.pendingText.GetAt(keep - 1))) --keep;
        entry.pendingText.Truncate(keep);
    }
    if (!entry.pendingText.Append(text)) return StopWithError();
    entry.endsWithGlyph = true;
    kind_ = Kind::Glyph;
}

void ElementParser::StartUiElement(const WCHAR* name, const WCHAR** attributes) {
    SuiString message;
    if (OpenElementCount() >= kMaxOpenElements) return ReportError(u"Elements are nested too deeply.");
    bool isRoot = !IsRootStarted();
    kind_ = Kind::Element;
    if (!stack_.empty()) {
        Flush(stack_.back());
        if (HasError()) return;
    }
    int dot = FindChar(name, u'.');
    if (dot == 0) return ReportError(u"No element name specified.");
    SuiString type(name, dot < 0 ? -1 : dot);
    const WCHAR* specifier = dot < 0 ? u"" : name + dot + 1;

    Element* parent = CurrentElement();
    Element* element = nullptr;
    if (isRoot && parent && IsTopLevelElementType(type.c_str()) && parent->CastTo(LookupElementTypeId(type.c_str()))) {
        element = parent;  // the document describes the object that loads it
        stack_.push_back(ElementParserEntry{element, {}, false});
    } else {
        element = CreateElement(type.c_str());
        if (!element) {
            if (!HasError()) {
                message.Format(u"Unknown element type '%1'.", type.c_str());
                ReportError(message.c_str());
            }
            return;
        }
        if (parent) {
            AddChild(parent, element);
            if (HasError()) {
                delete element;  // the parent refused it
                return;
            }
        } else {
            root_ = element;  // destroyed with the tree on failure
        }
        // From here the element belongs to its parent (or is the root): never destroyed on its own.
        stack_.push_back(ElementParserEntry{element, {}, false});
    }
    if (*specifier) {
        ApplyDefaults(element, specifier);
        if (HasError()) return;
    }
    ApplyAttributes(element, attributes);
}

Element* ElementParser::CreateElement(const WCHAR* typeName) {
    if (createHook_)
        if (Element* made = createHook_(typeName, createHookArgument_)) return made;
    if (ElementFactory factory = LookupElementFactory(typeName)) {
        Element* made = factory();
        if (!made) StopWithError();
        return made;
    }
    return fallback_ ? fallback_->CreateUnknownElement(typeName) : nullptr;
}

void ElementParser::ApplyAttributes(Element* element, const WCHAR** attributes) {
    SuiString message;
    for (int i = 0; attributes[i] && !HasError(); i += 2) {
        const WCHAR* name = attributes[i];
        const WCHAR* value = attributes[i + 1];
        if (PrefixMatches(name, kAnnotationsNamespace)) {
            const WCHAR* local = name + TextLength(kAnnotationsNamespace);
            if (StringsEqual(local, u"Note")) {
                Annotate(element, nullptr, value);
            } else if (PrefixMatches(local, u"Note.")) {
                if (!local[5]) return ReportError(u"Missing target property name after '.' in annotation note.");
                Annotate(element, local + 5, value);
            } else {
                message.Format(u"Unknown annotation property '%1'.", local);
                return ReportError(message.c_str());
            }
        } else if (value[0] == u'~' && value[1] != u'~') {
            BindProperty(element, name, value + 1);
        } else {
            SetProperty(element, name, value[0] == u'~' ? value + 1 : value);
        }
    }
}

void ElementParser::SetProperty(Element* element, const WCHAR* name, const WCHAR* value) {
    int result = element->SetProperty(name, value);
    if (result == kSuiOk) return;
    if (fallback_ && fallback_->OnSetPropertyFailed(element, name, value, result)) return;
    SuiString message;
    if (result == kSuiInvalidValue) message.Format(u"'%1' is not a valid value for the '%2' property.", value, name);
    else message.Assign(GetSuiResultMessage(result));
    ReportError(message.c_str());
}

void ElementParser::SetText(Element* element, const WCHAR* text) {
    int result = element->SetTextContent(text);
    if (result == kSuiOk) return;
    if (fallback_ && fallback_->OnSetTextFailed(element, text, result)) return;
    ReportError(GetSuiResultMessage(result));
}

void ElementParser::AddChild(Element* parent, Element* child) {
    int result = kSuiOk;
    if (ToolTip* tip = child->As<ToolTip>()) {
        ToolTip* previous = parent->ExchangeToolTip(tip);
        ReadBudget& read = Budget();
        if (previous && parent == read.parent && previous == read.parentToolTip) read.displacedToolTip = previous;
        else delete previous;
    } else {
        result = parent->AddChild(child);
    }
    if (result == kSuiOk) return;
    SuiString message;
    message.Format(u"Could not add the '%1' element as a child of the '%2' element (%3).", child->GetTypeName(),
                   parent->GetTypeName(), GetSuiResultMessage(result));
    ReportError(message.c_str());
}

void ElementParser::OnEndElement(const WCHAR*) {
    if (kind_ == Kind::Glyph || kind_ == Kind::Resource || kind_ == Kind::Property) {
        kind_ = Kind::Element;
        return;
    }
    if (stack_.empty()) return;
    Flush(stack_.back());
    if (HasError()) return;
    stack_.back().element->OnMarkupLoaded();
    stack_.pop_back();
}

// ---- Text ---------------------------------------------------------------------------------------

void ElementParser::OnCharacterData(const WCHAR* text, int length) {
    switch (kind_) {
        case Kind::Glyph: return ReportError(u"Glyph elements cannot contain text.");
        case Kind::Resource: return ReportError(u"Resource elements cannot contain text.");
        case Kind::Property: return ReportError(u"Property elements cannot contain text.");
        default: break;
    }
    if (stack_.empty()) return;
    ElementParserEntry& entry = stack_.back();
    SuiString& pending = entry.pendingText;
    for (int i = 0; i < length; ++i) {
        WCHAR c = text[i];
        if (IsWhitespaceChar(c)) {
            int n = pending.GetLength();
            if (n == 0 || IsWhitespaceChar(pending.GetAt(n - 1))) continue;
            c = u' ';
        }
        if (!pending.Append(&c, 1)) return StopWithError();
        entry.endsWithGlyph = false;
    }
}

void ElementParser::Flush(ElementParserEntry& entry) {
    if (!entry.endsWithGlyph) {
        int keep = entry.pendingText.GetLength();
        while (keep > 0 && IsWhitespaceChar(entry.pendingText.GetAt(keep - 1))) --keep;
        entry.pendingText.Truncate(keep);
    }
    if (!entry.pendingText.IsEmpty()) SetText(entry.element, entry.pendingText.c_str());
    entry.pendingText.Empty();
    entry.endsWithGlyph = false;
}

// ---- Includes -----------------------------------------------------------------------------------

void ElementParser::OnProcessingInstruction(const WCHAR* target, const WCHAR** attributes) {
    HandleProcessingInstruction(CurrentElement(), target, attributes);
}

void ElementParser::HandleProcessingInstruction(Element* current, const WCHAR* target, const WCHAR** attributes) {
    if (!StringsEqual(target, u"Sui-Include")) return;
    SuiString message;
    const WCHAR* identifier = u"";
    for (int i = 0; attributes[i]; i += 2) {
        if (!StringsEqual(attributes[i], u"ResourceId")) {
            message.Format(u"Unknown attribute '%1' on 'Sui-Include' processing instruction.", attributes[i]);
            return ReportError(message.c_str());
        }
        identifier = attributes[i + 1];
    }
    if (!current) return ReportError(u"The 'Sui-Include' processing-instruction must appear inside an element.");
    Include(current, identifier);
}

void ElementParser::Include(Element* current, const WCHAR* identifier) {
    SuiString message;
    ResourceReference reference(identifier);
    bool onChain = std::any_of(includeChain_.begin(), includeChain_.end(),
                               [&](const ResourceReference* open) { return open->NamesSameAs(reference); });
    if (onChain || static_cast<int>(includeChain_.size()) > kMaxIncludeDepth) {
        message.Format(u"Error in included file '%1' (%2).", identifier, u"Includes are nested too deeply.");
        return ReportError(message.c_str());
    }
    if (++Budget().includes > kMaxIncludes) {
        message.Format(u"Too many included documents (more than %1!d! in one document).",
                       static_cast<int64_t>(kMaxIncludes));
        return ReportError(message.c_str());
    }
    if (!stack_.empty()) {
        Flush(stack_.back());  // text before the include stays before what it adds
        if (HasError()) return;
    }
    std::unique_ptr<ElementParser> included(MakeIncludedParser());
    if (!included) return StopWithError();
    included->createHook_ = createHook_;
    included->createHookArgument_ = createHookArgument_;
    included->fallback_ = fallback_;
    included->includeChain_ = includeChain_;
    included->enclosingOpenElements_ = OpenElementCount();
    included->sharedBudget_ = &Budget();
    if (included->ParseResource(identifier, current)) return;
    message.Format(u"Error in included file '%1' (%2).", identifier, included->GetErrorText());
    ReportError(message.c_str());
}
