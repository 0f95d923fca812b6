#pragma once
// The management-service query behind the computer facts of Sxi::System on Windows.
#include "sxi/core/String.h"

namespace Sxi::System {

// One text property of the first object a WQL query answers, from the local root\cimv2 namespace.
String QueryWmiString(const String& query, const String& property);

}  // namespace Sxi::System
