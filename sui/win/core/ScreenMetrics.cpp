#include "sui/win/core/ScreenMetrics.h"

#include <utility>

namespace {

ScreenDpiReader g_reader = nullptr;

}  // namespace

int GetScreenDpi() { return g_reader ? g_reader() : 96; }

ScreenDpiReader SetScreenDpiReader(ScreenDpiReader reader) { return std::exchange(g_reader, reader); }
