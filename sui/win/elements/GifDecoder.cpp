// The GIF decoder: the file's blocks up to its first image, and that image's variable-length LZW
// codes drawn at the canvas origin. Its tables live in one object per call.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "host/win/gdi.h"
#include "sui/win/elements/ImageDecoding.h"

namespace {

constexpr int kMaxCodes = 4096;      // codes are at most 12 bits wide
constexpr int kStackSize = 8192;
constexpr int kMaxInitialCodeSize = 11;  // a larger one's clear code would not fit the tables
constexpr int kEndOfImage = -3;      // the stream's end code, after its last sub-block
constexpr int kDataAfterEnd = -2;    // the end code, with its sub-blocks cut short
constexpr int kBroken = -1;          // out of data, or a code chain beyond the stack

// The bytes still to read. A read that does not fit leaves the reader at the end.
class Reader {
public:
    Reader(const uint8_t* data, const uint8_t* end) : cursor_(data), end_(end) {}
    bool Read(void* out, size_t count) {
        if (static_cast<size_t>(end_ - cursor_) < count) {
            cursor_ = end_;
            return false;
        }
        if (out) std::memcpy(out, cursor_, count);
        cursor_ += count;
        return true;
    }
    bool Skip(size_t count) { return Read(nullptr, count); }
    bool Byte(uint8_t& value) { return Read(&value, 1); }
    const uint8_t* Position() const { return cursor_; }

private:
    const uint8_t* cursor_;
    const uint8_t* end_;
};

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The LZW decoder with its bit reader over the image's data sub-blocks.
class Lzw {
public:
    explicit Lzw(Reader& reader) : reader_(reader) {}

    void Start(int initialCodeSize) {
        initialCodeSize_ = initialCodeSize;
        clearCode_ = 1 << initialCodeSize;
        endCode_ = clearCode_ + 1;
        for (int i = 0; i < kMaxCodes; ++i) {
            prefix_[i] = 0;
            suffix_[i] = i < clearCode_ ? i : 0;
        }
        highWater_ = 0;
        ResetTables();
        std::memset(buffer_, 0, sizeof buffer_);
        fill_ = 2;
        currentBit_ = lastBit_ = 0;
        done_ = false;
        zeroBlock_ = false;
        fresh_ = true;
    }

    // The next pixel index, or a negative result (kBroken, kDataAfterEnd, kEndOfImage).
    int Next() {
        if (fresh_) {
            fresh_ = false;
            int code;
            do code = ReadCode();
            while (code == clearCode_);
            firstCode_ = oldCode_ = code;
            return code;
        }
        if (top_ > 0) return stack_[--top_];
        for (;;) {
            int code = ReadCode();
            if (code < 0) return code;
            if (code == clearCode_) {
                ResetTables();
                code = ReadCode();
                firstCode_ = oldCode_ = code;
                return code;
            }
            if (code == endCode_) return SkipToEnd();
            const int incoming = code;
            if (code >= nextFree_) {
                if (!Push(firstCode_)) return kBroken;
                code = oldCode_;
            }
            while (code >= clearCode_) {
                if (!Push(suffix_[code])) return kBroken;
                code = prefix_[code];
            }
            firstCode_ = suffix_[code];
            if (!Push(firstCode_)) return kBroken;
            if (nextFree_ < kMaxCodes) {
                prefix_[nextFree_] = oldCode_;
                suffix_[nextFree_] = firstCode_;
                ++nextFree_;
                highWater_ = std::max(highWater_, nextFree_);
                if (nextFree_ >= codeLimit_ && codeLimit_ < kMaxCodes) {
                    codeLimit_ *= 2;
                    ++codeSize_;
                }
            }
            oldCode_ = incoming;
            return stack_[--top_];
        }
    }

private:
    // Only the entries made since the last reset change, so a stream of clear codes stays cheap.
    void ResetTables() {
        codeSize_ = initialCodeSize_ + 1;
        codeLimit_ = 2 * clearCode_;
        nextFree_ = clearCode_ + 2;
        for (int i = clearCode_; i < highWater_; ++i) prefix_[i] = suffix_[i] = 0;
        highWater_ = 0;
        top_ = 0;
    }

    bool Push(int value) {
        if (top_ >= kStackSize) return false;
        stack_[top_++] = value;
        return true;
    }

    // One data sub-block behind `into`: its length, or kBroken when it does not fit the input.
    int ReadSubBlock(uint8_t* into) {
        uint8_t length = 0;
        if (!reader_.Byte(length)) return kBroken;
        zeroBlock_ = length == 0;
        if (!reader_.Read(into, length)) return kBroken;
        return length;
    }

    // The end code: the stream's remaining sub-blocks are read over.
    int SkipToEnd() {
        if (zeroBlock_) return kEndOfImage;
        uint8_t scratch[255];
        for (;;) {
            int length = ReadSubBlock(scratch);
            if (length < 0) return kDataAfterEnd;
            if (length == 0) return kEndOfImage;
        }
    }

    // A code of the current size, least significant bit first; the last two bytes of the previous
    // sub-block are carried over, so that a code may span two sub-blocks.
    int ReadCode() {
        if (currentBit_ + codeSize_ >= lastBit_) {
            if (done_) return kBroken;
            buffer_[0] = buffer_[fill_ - 2];
            buffer_[1] = buffer_[fill_ - 1];
            int length = ReadSubBlock(buffer_ + 2);
            if (length < 0) return kBroken;
            if (length == 0) done_ = true;
            fill_ = 2 + length;
            currentBit_ = (currentBit_ - lastBit_) + 16;
            lastBit_ = (2 + length) * 8;
        }
        int code = 0;
        for (int i = 0; i < codeSize_; ++i) {
            int bit = currentBit_ + i;
            if (buffer_[bit / 8] & (1 << (bit % 8))) code |= 1 << i;
        }
        currentBit_ += codeSize_;
        return code;
    }

    Reader& reader_;
    int initialCodeSize_ = 0, codeSize_ = 0, clearCode_ = 0, endCode_ = 0, nextFree_ = 0, codeLimit_ = 0;
    int firstCode_ = 0, oldCode_ = 0;
    bool fresh_ = true, zeroBlock_ = false;
    int prefix_[kMaxCodes] = {}, suffix_[kMaxCodes] = {};
    int highWater_ = 0;  // one past the highest entry made since the tables were reset
    int stack_[kStackSize] = {};
    int top_ = 0;
    uint8_t buffer_[280] = {};
    int fill_ = 2, currentBit_ = 0, lastBit_ = 0;
    bool done_ = false;
};

struct ColourTable {
    const uint8_t* entries = nullptr;  // red, green, blue
    int count = 0;
};

// Reads over a colour table whose size the packed byte gives; the table, or none when cut short.
bool ReadColourTable(Reader& reader, uint8_t packed, ColourTable& table) {
    table.count = 2 << (packed & 7);
    table.entries = reader.Position();
    return reader.Skip(static_cast<size_t>(table.count) * 3);
}

struct Canvas {
    uint8_t* pixels = nullptr;  // 32-bit, top-down
    int width = 0, height = 0;
};

// The image after its descriptor's introducer: its pixels written onto the canvas from the origin,
// cut at the canvas's edges.
bool DecodeImageBlock(Reader& reader, Lzw& lzw, const Canvas& canvas, ColourTable table, int transparent) {
    uint8_t descriptor[9];
    if (!reader.Read(descriptor, sizeof descriptor)) return false;
    const int width = Word(descriptor + 4), height = Word(descriptor + 6);
    const uint8_t packed = descriptor[8];
    if (width == 0 || height == 0) return false;
    if ((packed & 0x80) && !ReadColourTable(reader, packed, table)) return false;
    const bool interlaced = (packed & 0x40) != 0;
    uint8_t codeSize = 0;
    if (!reader.Byte(codeSize) || codeSize > kMaxInitialCodeSize) return false;
    lzw.Start(codeSize);

    int x = 0, y = 0, pass = 0;
    bool complete = false;
    int value;
    while ((value = lzw.Next()) >= 0) {
        if (x < canvas.width && y < canvas.height) {
            uint8_t* pixel = canvas.pixels + (static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)) * 4;
            // The transparent colour, an index beyond the colour table and an image without one
            // all give transparent black.
            if (value != transparent && value < table.count) {
                const uint8_t* entry = table.entries + 3 * value;
                pixel[0] = entry[2], pixel[1] = entry[1], pixel[2] = entry[0], pixel[3] = 255;
            } else {
                std::memset(pixel, 0, 4);
            }
        }
        if (++x < width) continue;
        x = 0;
        if (!interlaced) {
            ++y;
        } else {
            y += pass < 2 ? 8 : pass == 2 ? 4 : 2;
            while (y >= height && pass < 4) {
                ++pass;
                y = 8 >> pass;
            }
            if (pass > 3) {
                lzw.Next();
                complete = true;
                break;
            }
        }
        // Rows below the canvas are not drawn: once no later row can fall on it, the image is done.
        if (y >= height || (y >= canvas.height && (!interlaced || pass == 3))) {
            complete = true;
            break;
        }
    }
    if (complete) {
        lzw.Next();
        return true;
    }
    // A stream that ends with its end code leaves the rows not written transparent black.
    return value == kEndOfImage;
}

}  // namespace

HBITMAP DecodeGif(const uint8_t* data, const uint8_t* end, DecodedImageFacts& facts) {
    facts.hasAlpha = false;
    facts.frameCount = 0;
    Reader reader(data, end);
    uint8_t signature[6];
    if (!reader.Read(signature, sizeof signature) || std::memcmp(signature, "GIF8", 4) != 0 ||
        (signature[4] != '7' && signature[4] != '9') || signature[5] != 'a')
        return nullptr;
    uint8_t screen[7];
    if (!reader.Read(screen, sizeof screen)) return nullptr;
    Canvas canvas;
    canvas.width = Word(screen);
    canvas.height = Word(screen + 2);
    if (canvas.width == 0 || canvas.height == 0 || canvas.width > kMaxImageSide || canvas.height > kMaxImageSide ||
        int64_t{canvas.width} * canvas.height > kMaxImagePixels)
        return nullptr;
    ColourTable global;
    if ((screen[4] & 0x80) && !ReadColourTable(reader, screen[4], global)) return nullptr;

    auto lzw = std::unique_ptr<Lzw>(new (std::nothrow) Lzw(reader));
    if (!lzw) return nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDib(canvas.width, canvas.height, 32, &bits);
    if (!bitmap) return nullptr;
    canvas.pixels = static_cast<uint8_t*>(bits);

    constexpr int kNone = -1;
    int transparent = kNone;
    bool graphicControl = false;
    bool ok = true;
    for (bool more = true; more && ok;) {
        uint8_t introducer = 0;
        if (!reader.Byte(introducer)) {
            ok = false;
            break;
        }
        switch (introducer) {
        case 0x00:  // a stray block terminator
            break;
        case 0x21: {
            uint8_t label = 0;
            if (!reader.Byte(label)) {
                ok = false;
                break;
            }
            if (label == 0xF9) {
                uint8_t block[5];
                if (!reader.Read(block, sizeof block) || block[0] != 4) {
                    ok = false;
                    break;
                }
                graphicControl = true;
                if (block[1] & 1) {
                    transparent = block[4];
                    facts.hasAlpha = true;
                } else {
                    transparent = kNone;
                }
            } else if (label == 0x01 || label == 0xFE || label == 0xFF) {
                // Plain text and comments: one sub-block; the application block: its identification,
                // the next sub-block and the terminator behind it.
                for (int i = 0; i < (label == 0xFF ? 2 : 1) && ok; ++i) {
                    uint8_t length = 0;
                    ok = reader.Byte(length) && reader.Skip(length);
                }
                if (ok && label == 0xFF) ok = reader.Skip(1);
            } else {
                ok = false;
            }
            break;
        }
        case 0x2C:
            if (!graphicControl) transparent = kNone;
            ok = DecodeImageBlock(reader, *lzw, canvas, global, transparent);
            if (ok) ++facts.frameCount;
            graphicControl = false;
            more = false;
            break;
        case 0x3B:
            more = false;
            break;
        default:
            ok = false;
        }
    }
    if (!ok) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}
