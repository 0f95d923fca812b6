#pragma once
// What the framework reads of the screen device (its vertical DPI). Until drawing exists the
// screen answers 96; the drawing layer installs its own reader.
using ScreenDpiReader = int (*)();

int GetScreenDpi();
// Installs the reader (null: the fixed 96) and answers the previous one.
ScreenDpiReader SetScreenDpiReader(ScreenDpiReader reader);
