#pragma once
// The Mac framework's start and end, counted: the first start begins the shared core's lifetime
// and registers the element classes; the last end empties the registry and ends the core.
void SUIInitialize();
void SUIUninitialize();
// Registers the framework's element classes by their element names (SUIParserImp's registry).
void SUIRegisterElements();
