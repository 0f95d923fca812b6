#pragma once
// The enumerations of markup properties (name = value); names are case-sensitive.
#include "sui/core/PropertyValues.h"

extern const EnumEntry kLayoutDirectionNames[3];       // Inherited 0, LeftToRight 1, RightToLeft 2
extern const EnumEntry kHorizontalAlignmentNames[3];   // Left, Center, Right
extern const EnumEntry kVerticalAlignmentNames[3];     // Top, Center, Bottom
extern const EnumEntry kGradientNames[5];              // None, Horizontal, Vertical, NorthWestSouthEast, SouthWestNorthEast
extern const EnumEntry kCursorNames[15];               // Default 0 and the system cursor ids
extern const EnumEntry kFontWeightNames[9];            // Thin 100 ... Heavy 900
extern const EnumEntry kTextClippingNames[4];          // None and the text-drawing ellipsis flags
extern const EnumEntry kKnownButtonNames[7];           // None, Ok, Cancel, Yes, No, Next, Back
extern const EnumEntry kTitleBarStyleNames[3];
extern const EnumEntry kStretchModeNames[4];
extern const EnumEntry kAnimationModeNames[5];
extern const EnumEntry kScrollBarsNames[4];
extern const EnumEntry kFadeModeNames[3];
extern const EnumEntry kArrowPlacementNames[5];
extern const EnumEntry kFlashNetworkingNames[3];
extern const EnumEntry kFlashQualityNames[6];
extern const EnumEntry kFlashScaleNames[3];

enum LayoutDirection : int32_t { kLayoutInherited = 0, kLayoutLeftToRight = 1, kLayoutRightToLeft = 2 };
enum HorizontalAlignment : int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
enum VerticalAlignment : int32_t { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2 };
enum GradientKind : int32_t { kGradientNone = 0, kGradientHorizontal = 1, kGradientVertical = 2 };
