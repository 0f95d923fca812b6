#pragma once
// What the element tests share: a running framework with the elements registered, files read from
// the source tree (the image fixtures in images/, made by images/make_images.py), bitmaps read back
// pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/win/gdi.h"
#include "sui/win/elements/FontCache.h"
#include "sui/win/elements/SuiElements.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace elementtest {

inline std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string ReadImage(const std::string& name) { return ReadSourceFile("tests/sui/win/elements/images/" + name); }

// A framework test with the elements registered that ends with the GDI objects it began with.
class ElementsTest : public suitest::GdiCheckedTest {
protected:
    void SetUp() override {
        suitest::GdiCheckedTest::SetUp();
        ASSERT_TRUE(RegisterSuiElements());
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
    }
    // The spare fonts keep their handles by design; the count is of everything else.
    void TearDown() override {
        FontCache::DestroyAllHandles();
        suitest::GdiCheckedTest::TearDown();
    }
    // Puts a fixture (or any bytes) into the resource folder.
    void PutFile(const std::string& name, const std::string& bytes) {
        machine->disk().WriteFile("C:\\Setup\\" + name, bytes);
    }
};

// The facts of a device-independent section.
struct BitmapFacts {
    int width = 0, height = 0, bitsPerPixel = 0;
};
inline BitmapFacts FactsOf(HBITMAP bitmap) {
    DIBSECTION section{};
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return {};
    return {section.dsBm.bmWidth, section.dsBm.bmHeight, section.dsBm.bmBitsPixel};
}

// 0xAARRGGBB of a pixel of a top-down section; 24-bit pixels read as opaque (0xFF alpha).
inline uint32_t PixelOf(HBITMAP bitmap, int x, int y) {
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    const BITMAP& b = section.dsBm;
    const auto* row = static_cast<const uint8_t*>(b.bmBits) + static_cast<size_t>(b.bmWidthBytes) * static_cast<size_t>(y);
    const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(b.bmBitsPixel / 8);
    uint32_t alpha = b.bmBitsPixel == 32 ? p[3] : 0xFF;
    return (alpha << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

}  // namespace elementtest
