/*
 * Tile rectangles are computed lazily. The constructor fixes the tile size from the modes, each
 * nextObject call places one tile at the current column and row, and increment then advances the
 * column, then the row, or marks the enumeration finished. The column and row counters only move
 * on an axis in Tile mode.
 */
#include "sui/mac/lib/views/NSTileEnumerator.h"

namespace {

// NineGrid counts as stretching here, so on that axis the tile takes the view's size.
bool TileEnumeratorStretches(int mode) { return mode == kSUIStretchStretch || mode == kSUIStretchNineGrid; }

}  // namespace

NSTileEnumerator* NSTileEnumerator::enumeratorWithFrameSize(NSSize frameSize, NSSize viewSize, int horizontalMode,
                                                            int verticalMode) {
    return static_cast<NSTileEnumerator*>((new NSTileEnumerator(frameSize, viewSize, horizontalMode, verticalMode))->autorelease());
}

NSTileEnumerator::NSTileEnumerator(NSSize frameSize, NSSize viewSize, int horizontalMode, int verticalMode)
    : m_frameSize(frameSize), m_viewSize(viewSize), m_horizontalMode(horizontalMode), m_verticalMode(verticalMode) {
    // For example, a 40×30 frame in a 100×80 view with horizontal Tile and vertical Stretch gives
    // 40×80 tiles.
    m_stretchedSize = NSMakeSize(TileEnumeratorStretches(horizontalMode) ? viewSize.width : frameSize.width,
                                 TileEnumeratorStretches(verticalMode) ? viewSize.height : frameSize.height);
}

bool NSTileEnumerator::nextObject(NSRect& tile) {
    if (m_finished) return false;
    // Stretch and NineGrid leave their coordinate at 0.
    CGFloat w = m_stretchedSize.width, h = m_stretchedSize.height, x = 0, y = 0;
    if (m_horizontalMode == kSUIStretchTile) {
        x = static_cast<CGFloat>(m_col) * w;
    } else if (m_horizontalMode == kSUIStretchCenter) {
        x = m_viewSize.width / 2 - w / 2;
        if (x < 0) x = 0;
    }
    if (m_verticalMode == kSUIStretchTile) {
        y = static_cast<CGFloat>(m_row) * h;
    } else if (m_verticalMode == kSUIStretchCenter) {
        y = m_viewSize.height / 2 - h / 2;
        // A tile taller than the view gets its top at the view's top: a view height of 80 and a
        // tile of 100 give y = -20.
        if (y < 0) y = m_viewSize.height - h;
    }
    tile = NSMakeRect(x, y, w, h);
    increment();
    return true;
}

void NSTileEnumerator::increment() {
    // Tiling 100 wide with 40-wide tiles puts columns at 0, 40 and 80; after the third, 3×40 = 120
    // is not below 100, so the column resets and the row advances. A width of 0 would keep the
    // test true forever, hence the positive-size check.
    if (m_horizontalMode == kSUIStretchTile && m_stretchedSize.width > 0) {
        ++m_col;
        if (static_cast<CGFloat>(m_col) * m_stretchedSize.width < m_viewSize.width) return;
        m_col = 0;
    }
    if (m_verticalMode == kSUIStretchTile && m_stretchedSize.height > 0) {
        ++m_row;
        if (static_cast<CGFloat>(m_row) * m_stretchedSize.height < m_viewSize.height) return;
    }
    // This is reached once no axis has a further tile, so Center or Stretch on both axes yields
    // exactly one tile.
    m_finished = true;
}
