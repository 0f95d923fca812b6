// The update service's reply as the prepare step reads it: the SOAP body through the protocol
// client's reply reader into the generated response, then the offer and what the step derives
// from its address. Whatever arrives, the names used on disk are plain file names, the logged
// address carries no query or fragment, and an address the step would fetch is an HTTPS one.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "quill/client/Client.h"
#include "quill/generated/UpdateService.h"
#include "setup/engine/SoftwareUpdate.h"
#include "setup/engine/UpdateFiles.h"
#include "sxi/core/String.h"

namespace {

struct Stream {
    const char* data;
    size_t size;
    size_t at;
    size_t chunk;
};

int Read(size_t* read, void* context, char* destination, size_t count) {
    Stream& stream = *static_cast<Stream*>(context);
    size_t n = stream.size - stream.at;
    if (n > count) n = count;
    if (n > stream.chunk) n = stream.chunk;
    std::memcpy(destination, stream.data + stream.at, n);
    stream.at += n;
    *read = n;
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    if (size == 0) return 0;
    // The first byte picks the size of the pieces the reply arrives in.
    Stream stream{reinterpret_cast<const char*>(data + 1), size - 1, 0, 1u + data[0] % 64u};
    QUILL::Corvane_schemas::GetSoftwareByTypeRequestResponseStruct reply;
    const int result = QUILL_Client_ReadResponseStream(&Read, &stream, UpdateServiceModule(), 0, reply.Get(),
                                                       static_cast<uint32_t>(stream.size));
    std::string xml;
    reply.WriteXml(&xml, 0);  // the failure log line writes whatever was read
    Sxi::String url;
    uint32_t crc = 0;
    if (result != QUILL_CLIENT_OK || !ReadUpdateOffer(reply, url, crc)) return 0;

    const UpdateNames names = UpdateNamesFromUrl(url);
    Check(IsSafeUpdateName(names.stem) && IsSafeUpdateName(names.fileName));
    Check(names.fileName.StartsWith(names.stem) && names.fileName.Length() > names.stem.Length());
    const Sxi::String shown = RedactUpdateUrl(url);
    Check(shown.IndexOf(u'?', 0) < 0 && shown.IndexOf(u'#', 0) < 0);
    if (IsHttpsUrl(url)) Check(IsHttpsUrl(SignatureUrl(url)));
    return 0;
}
