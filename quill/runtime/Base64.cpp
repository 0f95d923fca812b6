/*
 * Encodes and decodes Base64 in chunks through a QUILL_Base64Stream, whose state and bits fields
 * carry a partial group from one call to the next. Every output piece goes to the stream's sink.
 * Encode and Decode may be called any number of times, then EncodeEnd writes the padding, or
 * DecodeEnd checks that the input stopped at a group boundary. Both End calls reset the stream for
 * reuse. The written counts cover only the bytes passed to the sink during that call.
 */
#include "quill/runtime/Member.h"

#include <cctype>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Adds count to the running total only when the sink accepts it; a zero return stops the caller's
// loop.
int Put(size_t* total, QUILL_Base64Stream* stream, const char* bytes, size_t count) {
    size_t written = 0;
    if (!stream->sink(&written, stream->context, bytes, count)) return 0;
    *total += count;
    return 1;
}

// Sextet value of a Base64 character, -1 for padding, -2 for blank space, -3 for anything else.
int Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return -1;
    if (isspace(c)) return -2;  // every blank the C library knows, vertical tab and form feed too
    return -3;
}

}  // namespace

int QUILL_Base64_Encode(size_t* written, QUILL_Base64Stream* stream, const uint8_t* bytes, size_t count) {
    size_t total = 0;
    int ok = 1;
    for (size_t i = 0; i < count && ok; ++i) {
        uint8_t b = bytes[i];
        // State 0 starts a group, state 1 holds the first byte's low 2 bits at the top of a
        // sextet, and state 2 holds the second byte's low 4 bits shifted by 2. For example, 0x4D
        // in state 0 writes kAlphabet[19] ('T') and leaves bits = 16.
        switch (stream->state) {
        case 0:
            ok = Put(&total, stream, &kAlphabet[b >> 2], 1);
            stream->bits = (b & 0x03u) << 4;
            stream->state = 1;
            break;
        case 1:
            ok = Put(&total, stream, &kAlphabet[stream->bits | (b >> 4)], 1);
            stream->bits = (b & 0x0Fu) << 2;
            stream->state = 2;
            break;
        // The third byte completes the 24 bits, so two characters go out and the group restarts.
        default:
            ok = Put(&total, stream, &kAlphabet[stream->bits | (b >> 6)], 1) &&
                 Put(&total, stream, &kAlphabet[b & 0x3F], 1);
            stream->bits = 0;
            stream->state = 0;
            break;
        }
    }
    if (written) *written = total;
    return ok;
}

int QUILL_Base64_EncodeEnd(size_t* written, QUILL_Base64Stream* stream) {
    size_t total = 0;
    int ok = 1;
    // One leftover byte gives one character plus "==". For example, 0x4D alone ends as "TQ=="
    // (bits 16 -> 'Q'). Two leftover bytes give one character plus "=".
    if (stream->state == 1) {
        ok = Put(&total, stream, &kAlphabet[stream->bits], 1) && Put(&total, stream, "==", 2);
    } else if (stream->state == 2) {
        ok = Put(&total, stream, &kAlphabet[stream->bits], 1) && Put(&total, stream, "=", 1);
    }
    stream->state = 0;
    stream->bits = 0;
    if (written) *written = total;
    return ok;
}

// States 0 to 3 count the sextets of a group, state 4 means one '=' was seen and a second one is
// required, and state 5 means the padding is complete.
int QUILL_Base64_Decode(size_t* written, QUILL_Base64Stream* stream, const char* text, size_t count) {
    size_t total = 0;
    int ok = 1;
    for (size_t i = 0; i < count && ok; ++i) {
        int s = Sextet(static_cast<unsigned char>(text[i]));
        // Blank space is skipped in every state, including between padding characters.
        if (s == -2) continue;
        if (s == -3) {
            ok = 0;
            break;
        }
        char byte;
        switch (stream->state) {
        case 0:
            // Padding in the first or second position of a group can never be valid.
            if (s < 0) { ok = 0; break; }
            stream->bits = static_cast<uint32_t>(s);
            stream->state = 1;
            break;
        case 1:
            if (s < 0) { ok = 0; break; }
            byte = static_cast<char>((stream->bits << 2) | (static_cast<uint32_t>(s) >> 4));
            stream->bits = static_cast<uint32_t>(s) & 0x0F;
            stream->state = 2;
            ok = Put(&total, stream, &byte, 1);
            break;
        case 2:
            // An '=' in the third position means the group carried one byte, so a second '=' must
            // follow.
            if (s < 0) { stream->state = 4; break; }
            byte = static_cast<char>((stream->bits << 4) | (static_cast<uint32_t>(s) >> 2));
            stream->bits = static_cast<uint32_t>(s) & 0x03;
            stream->state = 3;
            ok = Put(&total, stream, &byte, 1);
            break;
        case 3:
            // An '=' in the fourth position closes a group that carried two bytes.
            if (s < 0) { stream->state = 5; break; }
            byte = static_cast<char>((stream->bits << 6) | static_cast<uint32_t>(s));
            stream->bits = 0;
            stream->state = 0;
            ok = Put(&total, stream, &byte, 1);
            break;
        case 4:
            if (s != -1) { ok = 0; break; }
            stream->state = 5;
            break;
        default:
            ok = 0;  // nothing may follow the padding
            break;
        }
    }
    if (written) *written = total;
    return ok;
}

int QUILL_Base64_DecodeEnd(QUILL_Base64Stream* stream) {
    // Accepts only a finished group or completed padding. For example, "TQ" with no padding leaves
    // state 2 and fails.
    int ok = stream->state == 0 || stream->state == 5;
    stream->state = 0;
    stream->bits = 0;
    return ok;
}
