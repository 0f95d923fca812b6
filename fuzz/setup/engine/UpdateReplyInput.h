#pragma once
// How fuzz-update-reply reads an input: the whole input is the reply body, handed to the protocol
// client's reply reader by the runtime's memory reader, which gives every read all it asks for, as
// the download helper does. (A reader that answers a read with fewer bytes than asked ends the
// input there.) The seed test reads the seeds through this same function.
#include <cstddef>
#include <cstdint>

#include "quill/client/Client.h"
#include "quill/generated/UpdateService.h"
#include "quill/runtime/Buffer.h"

namespace fuzzsupport {

inline int ReadUpdateReply(const uint8_t* data, size_t size,
                           QUILL::Corvane_schemas::GetSoftwareByTypeRequestResponseStruct& reply) {
    QUILL_MemoryReader reader{reinterpret_cast<const char*>(data), size, 0};
    return QUILL_Client_ReadResponseStream(&QUILL_MemoryReader_Read, &reader, UpdateServiceModule(), 0, reply.Get(),
                                           static_cast<uint32_t>(size));
}

}  // namespace fuzzsupport
