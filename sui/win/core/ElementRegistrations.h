#pragma once
// The element types the framework registers at SuiInitialize, as one explicit ordered table (a
// static library drops registration units that nothing references, so no unit registers itself).
#include "sui/win/core/ElementTypes.h"

struct ElementRegistration {
    const WCHAR* name;
    bool topLevel;
    int (*typeId)();         // null: the class lives in the elements library, which registers it
    ElementFactory factory;  // null likewise
};

// The 50 rows in registration order.
const ElementRegistration* GetElementRegistrations(int& count);
// Registers every row whose class exists, in table order; results are ignored.
void RegisterFrameworkElementTypes();
