#pragma once
// The resource elements that markup documents and resource files declare (String, Defaults,
// Color, Bitmap, in the resources namespace or, in documents without a version, as
// "Resource.Kind"), the Property declaration of the expressions namespace, and what becomes of a
// resource file's resources when they are published.
#include <vector>

#include "sui/core/ExpressionValue.h"
#include "sui/core/MarkupDeclarations.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/ElementResources.h"

class Element;

// A colour of the theme: published, it defines the named colour of its Id.
class ColorElementResource : public ElementResource {
public:
    ColorElementResource() : ElementResource(kColor) {}
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    // 10 once added. A reference to a named colour stores black (it is not followed); a
    // transparent colour sets the transparent flag; any other stores its red, green and blue.
    int SetColor(Color color);
    int SetRgb(uint8_t red, uint8_t green, uint8_t blue);
    uint8_t GetRed() const { return red_; }
    uint8_t GetGreen() const { return green_; }
    uint8_t GetBlue() const { return blue_; }
    bool IsTransparent() const { return transparent_; }

private:
    uint8_t red_ = 0, green_ = 0, blue_ = 0;
    bool transparent_ = true;
};

// Makes the resource of a resource element (name as the reader gives it: the namespace text, ":"
// and the local name) from its attributes, in a document of that format version. Null with the
// message in `error` for an unknown name, a refused attribute (its result text) or a missing Id.
ElementResource* CreateResourceElement(const WCHAR* name, const WCHAR** attributes, int version, SuiString& error);

// The Property element of the expressions namespace: a named expression property to declare on
// the enclosing element.
class ExpressionProperty : public ObjectWithProperties {
public:
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    int SetName(const WCHAR* name) { return declaration_.SetName(name); }
    const WCHAR* GetName() const { return declaration_.GetName(); }
    int SetStringValue(const WCHAR* text) { return declaration_.SetStringValue(text); }
    int SetNumberValue(const WCHAR* text) { return declaration_.SetNumberValue(text); }
    int SetBooleanValue(const WCHAR* text) { return declaration_.SetBooleanValue(text); }
    const ExpressionValue& GetValue() const { return declaration_.GetValue(); }

    // Builds the declaration from a Property element's attributes; false with the message.
    bool Build(const WCHAR** attributes, SuiString& error);
    // Sets the element's expression property of that name by the value's type; false without memory.
    bool DeclareOn(Element* element) const;

private:
    PropertyDeclaration declaration_;
};

// Hands a resource file's resources over, in order, with the settings watcher suspended (the
// refreshes they ask for collapse into one): a Color resource defines its named colour and is
// deleted; any other joins the global scope, or is deleted when it cannot. The list is left empty.
void PublishResources(std::vector<ElementResource*>& resources);

// Decodes Base64 text of up to `count` characters (or to its terminator), four alphabet
// characters at a time; characters outside the alphabet (padding, line breaks, spaces) are
// skipped and a final single character gives nothing. Never writes more than *size bytes: false
// when the bytes would not fit, for a null text or size; on success *size receives the count.
bool DecodeBase64(const WCHAR* text, int count, uint8_t* buffer, DWORD* size);
