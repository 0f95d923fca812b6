#pragma once
// The framework's process-wide state: one SuiRuntime, made by SuiInitialize on the thread that
// runs the user interface and destroyed by SuiUninitialize, with the settings that element and
// resource lookups consult and the optional GDI+ session. SuiInitialize starts the shared core's
// lifetime (FrameworkLifetime.h) and SuiUninitialize ends it first, so the framework's lazily made
// singletons are torn down before the runtime goes.
//
// Every getter answers its default when no runtime exists, every setter then does nothing.
// Only the thread that called SuiInitialize may use the framework; nothing is locked.
#include <cstdint>

#include "host/win/types.h"
#include "sui/core/SuiString.h"

using HPALETTE = struct HPALETTE__*;

// Supplies the folder in which a relative resource path is looked up.
using SuiPathResolver = bool (*)(const WCHAR* relativePath, SuiString& folder, uint32_t argument);
// Consulted first by resource loading: the data of a resource reference of a resource type.
using SuiResourceDataProvider = bool (*)(const WCHAR* reference, const WCHAR* type, const void** data, DWORD* size,
                                         HANDLE* handle);

bool SuiInitialize(bool startGdiplus);
void SuiUninitialize();
bool SuiIsGdiplusStarted();
// Whether a runtime exists (the framework's singletons register their tear-down with it).
bool SuiHasRuntime();

SuiPathResolver SuiGetPathResolver();
uint32_t SuiGetPathResolverArgument();
void SuiSetPathResolver(SuiPathResolver resolver, uint32_t argument);
// Null without a runtime.
const WCHAR* SuiGetStringTableFile();
void SuiSetStringTableFile(const WCHAR* file);
bool SuiGetAllowFileResources();
void SuiSetAllowFileResources(bool allow);
HMODULE SuiGetResourceModule();
HMODULE SuiSetResourceModule(HMODULE module);
const WCHAR* SuiGetResourceFolder();
void SuiSetResourceFolder(const WCHAR* folder);
// The override face when one is set, else `face`.
const WCHAR* SuiApplyFontNameOverride(const WCHAR* face);
void SuiSetFontNameOverride(const WCHAR* face);
LANGID SuiGetUiLanguage();
void SuiSetUiLanguage(LANGID language);
bool SuiIsRightToLeft();
void SuiSetRightToLeft(bool rightToLeft);
// max(minimum, size); the setter stores max(0, points).
float SuiApplyMinimumFontSize(float size);
void SuiSetMinimumFontSize(float points);
int SuiGetWorkAreaWidthOverride();
void SuiSetWorkAreaWidthOverride(int width);
int SuiGetWorkAreaHeightOverride();
void SuiSetWorkAreaHeightOverride(int height);
SuiResourceDataProvider SuiGetResourceDataProvider();
void SuiSetResourceDataProvider(SuiResourceDataProvider provider);
HPALETTE SuiGetPalette();
// Drops the old palette; with a source (a device-independent section's HBITMAP) on a palette-based
// display of at most 8 bits per pixel, a palette of the source's colour table takes its place.
void SuiSetPalette(const void* colorSource);
