// The daemon's request reader over any bytes a client may send: a command of 0 to 12 or none,
// never a crash; and any command text survives the trip through the wire form.
#include <cstddef>
#include <cstdint>

#include "apps/daemon/DaemonRequest.h"
#include "apps/daemon/protocol/DaemonProtocol.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Sxi::Crypto::Blowfish cipher = DaemonCipher();
    const char* bytes = reinterpret_cast<const char*>(data);
    const int32_t length = static_cast<int32_t>(size);
    DaemonRequest request = DecodeDaemonRequest(cipher, bytes, length);
    fuzzsupport::Check(request.command >= -1 && request.command < kDaemonCommandCount);
    if (request.command >= 0) fuzzsupport::Check(request.firstField == Sxi::String::Number(request.command, 1));

    // The same bytes as a command text: enciphered and read back, the fields come back whole.
    const Sxi::String text = Sxi::String::FromUtf8(bytes, length);
    if (!text.IsEmpty() && !text.Contains(0)) {
        const Sxi::String hex = cipher.EncryptToHex(text);
        const Sxi::ByteArray wire = hex.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        DaemonRequest back = DecodeDaemonRequest(cipher, reinterpret_cast<const char*>(wire.Data()), wire.Size());
        Sxi::Array<Sxi::String> fields = text.Split(0x0B);
        fuzzsupport::Check(back.arguments.Count() + 1 == fields.Count());
        for (uint32_t i = 1; i < fields.Count(); ++i)
            fuzzsupport::Check(back.arguments[static_cast<int32_t>(i - 1)] == fields[static_cast<int32_t>(i)]);
    }
    return 0;
}
