#pragma once
// Sxi::Crypto::Blowfish: the Blowfish block cipher (64-bit blocks, 16 rounds, keys of 1 to 56
// bytes) in ECB and CBC modes over ByteArrays, and its hex text form: a String enciphered in ECB
// mode to upper-case hexadecimal and back. The hex form is a wire format (the Mac application's
// commands to its daemon), so its byte order, zero fill and letter case never change.
//
// Copies share one key block, including the CBC chaining value: consecutive CBC calls on one
// object or its copies continue one chain until ResetChain. ECB use of one object from several
// threads is safe; an object used in CBC mode belongs to one thread at a time.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"

namespace Sxi::Crypto {

class Blowfish {
public:
    // A chaining value: the 8 bytes `left` big-endian followed by `right` big-endian.
    struct ChainValue {
        uint32_t left = 0;
        uint32_t right = 0;
        friend bool operator==(const ChainValue&, const ChainValue&) = default;
    };

    enum Mode { Ecb = 0, Cbc = 1 };  // any value other than Cbc selects ECB

    // The key used when none is given: the setting "CipherDefaultKey" (hexadecimal text of 1 to
    // 56 bytes) in the product's settings key, else the value shipped with the build.
    static ByteArray DefaultKey();

    Blowfish();                                         // default key, chaining value 0
    explicit Blowfish(const ByteArray& key);            // that key, chaining value 0
    Blowfish(const ByteArray& key, ChainValue chain);   // that key and chaining value
    explicit Blowfish(ChainValue chain);                // default key, that chaining value
    Blowfish(const Blowfish&) = default;
    Blowfish& operator=(const Blowfish&) = default;
    ~Blowfish() = default;

    // A new key block for this object (its copies keep the old one). Keys longer than 56 bytes use
    // their first 56; an empty key means the default key.
    void SetKey(const ByteArray& key, ChainValue chain);
    void SetKey(const ByteArray& key);

    // In place (a non-const ByteArray); false, and the data untouched, when it is empty, read-only
    // or not a multiple of 8 bytes.
    bool Encrypt(ByteArray& data, int mode);
    bool Decrypt(ByteArray& data, int mode);
    // On a copy (a const ByteArray); empty on failure.
    ByteArray Encrypt(const ByteArray& data, int mode);
    ByteArray Decrypt(const ByteArray& data, int mode);

    void ResetChain();
    ChainValue Chain() const;

    // The text's UTF-8 bytes, zero-filled to a multiple of 8, enciphered in ECB mode, as upper-case
    // hexadecimal; empty for an empty text.
    String EncryptToHex(const String& text) const;
    // The reverse; trailing zero bytes are dropped. Empty for an empty text, text that is not
    // hexadecimal, or cipher text whose length is not a whole number of blocks.
    String DecryptFromHex(const String& hex) const;

    // The block cipher on one 8-byte block, for the tests and benchmarks.
    void EncryptBlock(uint8_t block[8]) const;
    void DecryptBlock(uint8_t block[8]) const;

private:
    struct KeyBlock {
        ChainValue initialChain;
        ChainValue currentChain;
        uint32_t p[18];
        uint32_t s[4][256];
    };

    void Schedule(const uint8_t* key, int32_t length, ChainValue chain);
    void EncryptWords(uint32_t& left, uint32_t& right) const;
    void DecryptWords(uint32_t& left, uint32_t& right) const;
    void RunEcb(uint8_t* bytes, int32_t size, bool encrypt) const;
    bool Run(uint8_t* bytes, int32_t size, int mode, bool encrypt);

    RefCounted<KeyBlock> block_;
};

// The free text forms: the cipher under the UTF-8 bytes of keyText (the default key for an empty
// keyText), built anew on every call.
String EncryptToHex(const String& text, const String& keyText);
String DecryptFromHex(const String& hex, const String& keyText);

}  // namespace Sxi::Crypto
