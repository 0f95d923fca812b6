/*
 * Defines the TestEdit element type and registers it under the markup name TestEdit, created
 * through TestEdit::Create.
 */
#include "tests/tools/scripted-user/TestEdit.h"

#include "sui/win/core/ElementTypes.h"

SUI_DEFINE_ELEMENT_TYPE(TestEdit, Element, u"TestEdit")

bool RegisterTestEdit() { return RegisterElementType(u"TestEdit", TestEdit::StaticTypeId(), &TestEdit::Create, false); }
