#pragma once
// Where a picture's frame goes in an image view, tile by tile (view coordinates, y up): Center
// and Stretch give one tile, Tile on an axis a strip of tiles from the origin to beyond the far
// edge, Tile on both axes rows of columns (bottom row first, left to right). Stretch and NineGrid
// stretch the tile to the view on their axis; Center centres it (a picture wider than the view
// keeps to the left edge, a taller one to the top edge).
//
// Tiles are laid only for a positive tile size and only while they start inside the view, so a
// frame of no width or a tiny one in a huge view cannot make the enumeration endless.
#include "host/mac/NSGeometry.h"
#include "host/mac/NSObject.h"

enum SUIStretchMode : int { kSUIStretchCenter = 0, kSUIStretchStretch = 1, kSUIStretchTile = 2, kSUIStretchNineGrid = 3 };

class NSTileEnumerator : public NSObject {
public:
    // Autoreleased.
    static NSTileEnumerator* enumeratorWithFrameSize(NSSize frameSize, NSSize viewSize, int horizontalMode, int verticalMode);
    // One reference, the caller's.
    NSTileEnumerator(NSSize frameSize, NSSize viewSize, int horizontalMode, int verticalMode);

    NSSize stretchedSize() const { return m_stretchedSize; }
    // The next tile's rectangle; false once every tile was given.
    bool nextObject(NSRect& tile);
    void increment();

private:
    NSSize m_frameSize, m_viewSize;
    int m_horizontalMode, m_verticalMode;
    NSSize m_stretchedSize{};
    long long m_row = 0, m_col = 0;
    bool m_finished = false;
};
