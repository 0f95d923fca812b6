#pragma once
// The element type registry: markup element names ("Button", "GridPanel") mapped to a factory, an
// element type id and a top-level flag, filled by SuiInitialize and emptied at SuiUninitialize.
// Type ids come from one counter that starts at 1 (0 means no type); each element class takes its
// id on the first call of its StaticTypeId, so ids are never persisted or compared across processes.
#include "host/win/types.h"

class Element;
using ElementFactory = Element* (*)();

bool RegisterElementType(const WCHAR* name, int typeId, ElementFactory factory, bool topLevel);
// Lookups compare names case-sensitively and answer the first registration.
int LookupElementTypeId(const WCHAR* name);
ElementFactory LookupElementFactory(const WCHAR* name);
bool IsTopLevelElementType(const WCHAR* name);
int GetElementTypeCount();
// Empty for an index outside the registry.
const WCHAR* GetElementTypeName(int index);
int AllocateElementTypeId();

// The type plumbing of an element class: its type id, name and the CastTo chain.
#define SUI_DECLARE_ELEMENT_TYPE()                 \
public:                                            \
    static int StaticTypeId();                     \
    const WCHAR* GetTypeName() const override;     \
    int GetTypeId() const override;                \
    Element* CastTo(int typeId) override;

#define SUI_DEFINE_ELEMENT_TYPE(Class, Base, Name)                                     \
    int Class::StaticTypeId() {                                                        \
        static const int id = AllocateElementTypeId();                                 \
        return id;                                                                     \
    }                                                                                  \
    const WCHAR* Class::GetTypeName() const { return Name; }                          \
    int Class::GetTypeId() const { return StaticTypeId(); }                           \
    Element* Class::CastTo(int typeId) { return typeId == StaticTypeId() ? this : Base::CastTo(typeId); }
