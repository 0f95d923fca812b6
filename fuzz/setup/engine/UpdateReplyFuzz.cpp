// The update service's reply as the prepare step reads it: the SOAP body through the protocol
// client's reply reader into the generated response, then the offer and what the step derives
// from its address. Whatever arrives, the names used on disk are plain file names, the logged
// address carries no query or fragment, and an address the step would fetch is an HTTPS one.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/setup/engine/UpdateReplyInput.h"
#include "setup/engine/SoftwareUpdate.h"
#include "setup/engine/UpdateFiles.h"
#include "sxi/core/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    QUILL::Corvane_schemas::GetSoftwareByTypeRequestResponseStruct reply;
    const int result = fuzzsupport::ReadUpdateReply(data, size, reply);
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
