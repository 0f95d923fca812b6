/*
 * Decodes one request: deciphers the hexadecimal text, splits it at U+000B, reads the lower-cased
 * first field as a command number and keeps the remaining fields as arguments.
 */
#include "apps/daemon/DaemonRequest.h"

#include "apps/daemon/protocol/DaemonProtocol.h"

DaemonRequest DecodeDaemonRequest(const Sxi::Crypto::Blowfish& cipher, const char* hex, int32_t length) {
    DaemonRequest request;
    request.hexLength = length;
    Sxi::String text = cipher.DecryptFromHex(Sxi::String::FromUtf8(hex, length));
    Sxi::Array<Sxi::String> fields = text.Split(0x0B);
    // This keeps fields[0] valid even when the split yields nothing, so the command text is then
    // empty.
    if (fields.IsEmpty()) fields.Append(Sxi::String());
    request.firstField = fields[0].ToLowerAscii();
    int32_t number = -1;
    if (request.firstField.ToInt(number) && number >= 0 && number < kDaemonCommandCount) request.command = number;
    for (int32_t i = 1; i < static_cast<int32_t>(fields.Count()); ++i) request.arguments.Append(fields[i]);
    return request;
}
