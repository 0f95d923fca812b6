/*
 * Defines the Frame element type and registers it as a top-level markup type.
 */
#include "tests/sui/win/core/MarkupTestElements.h"

namespace suitest {

SUI_DEFINE_ELEMENT_TYPE(Frame, Container, u"Frame")

void RegisterFrame() { RegisterElementType(u"Frame", Frame::StaticTypeId(), &Frame::Create, true); }

}  // namespace suitest
