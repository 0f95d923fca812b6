/*
 * Tables that map each markup property's case-sensitive value names to the integers stored for
 * them, one array per property, with each length matching its extern declaration in the header.
 * Most tables number their names from zero in order. The font weights go up in hundreds, while the
 * cursor, text clipping and button tables carry fixed values that are not positions, so a name's
 * index in its array is not its value in general.
 */
#include "sui/core/EnumTables.h"

const EnumEntry kLayoutDirectionNames[3] = {{u"Inherited", 0}, {u"LeftToRight", 1}, {u"RightToLeft", 2}};
const EnumEntry kHorizontalAlignmentNames[3] = {{u"Left", 0}, {u"Center", 1}, {u"Right", 2}};
// The middle entry is spelled "Center" in markup, while the matching VerticalAlignment constant
// for 1 is kAlignMiddle.
const EnumEntry kVerticalAlignmentNames[3] = {{u"Top", 0}, {u"Center", 1}, {u"Bottom", 2}};
// The diagonal names 3 and 4 exist only in this table; GradientKind declares constants for 0 to 2.
const EnumEntry kGradientNames[5] = {{u"None", 0}, {u"Horizontal", 1}, {u"Vertical", 2}, {u"NorthWestSouthEast", 3},
                                     {u"SouthWestNorthEast", 4}};
// Apart from Default 0, every value is a system cursor id, so the entries run in value order but
// not as positions.
const EnumEntry kCursorNames[15] = {
    {u"Default", 0},      {u"Arrow", 32512},   {u"IBeam", 32513},       {u"Wait", 32514},   {u"Cross", 32515},
    {u"UpArrow", 32516},  {u"SizeNWSE", 32642}, {u"SizeNESW", 32643},    {u"SizeWE", 32644}, {u"SizeNS", 32645},
    {u"SizeAll", 32646},  {u"No", 32648},       {u"Hand", 32649},        {u"AppStarting", 32650}, {u"Help", 32651},
};
const EnumEntry kFontWeightNames[9] = {{u"Thin", 100},   {u"ExtraLight", 200}, {u"Light", 300},
                                       {u"Normal", 400}, {u"Medium", 500},     {u"SemiBold", 600},
                                       {u"Bold", 700},   {u"ExtraBold", 800},  {u"Heavy", 900}};
// These values are flags and are not in ascending order: PathEllipsis, 16384, is listed after
// WordEllipsis, 262144.
const EnumEntry kTextClippingNames[4] = {
    {u"None", 0}, {u"CharacterEllipsis", 32768}, {u"WordEllipsis", 262144}, {u"PathEllipsis", 16384}};
// The values have gaps (Cancel 2, Yes 6, Next 50), so a button's entry cannot be found by indexing
// with its value.
const EnumEntry kKnownButtonNames[7] = {{u"None", 0}, {u"Ok", 1},    {u"Cancel", 2}, {u"Yes", 6},
                                        {u"No", 7},   {u"Next", 50}, {u"Back", 51}};
const EnumEntry kTitleBarStyleNames[3] = {{u"None", 0}, {u"Standard", 1}, {u"Tool", 2}};
const EnumEntry kStretchModeNames[4] = {{u"Center", 0}, {u"Stretch", 1}, {u"Tile", 2}, {u"NineGrid", 3}};
const EnumEntry kAnimationModeNames[5] = {{u"Once", 0}, {u"Repeat", 1}, {u"Bounce", 2}, {u"BounceOnce", 3}, {u"Random", 4}};
const EnumEntry kScrollBarsNames[4] = {{u"None", 0}, {u"Horizontal", 1}, {u"Vertical", 2}, {u"Both", 3}};
const EnumEntry kFadeModeNames[3] = {
    {u"PausedOnFirstChild", 0}, {u"PausedOnSecondChild", 1}, {u"AlternatingBetweenChildren", 2}};
const EnumEntry kArrowPlacementNames[5] = {{u"None", 0}, {u"Left", 1}, {u"Top", 2}, {u"Right", 3}, {u"Bottom", 4}};
const EnumEntry kFlashNetworkingNames[3] = {{u"All", 0}, {u"Internal", 1}, {u"None", 2}};
const EnumEntry kFlashQualityNames[6] = {{u"Low", 0},    {u"AutoLow", 1}, {u"AutoHigh", 2},
                                         {u"Medium", 3}, {u"High", 4},    {u"Best", 5}};
const EnumEntry kFlashScaleNames[3] = {{u"ShowAll", 0}, {u"NoBorder", 1}, {u"ExactFit", 2}};
