/*
 * Copies a libcurl write-callback buffer into a Sxi::File in slices of at most INT32_MAX bytes and
 * returns the count actually written, so any shortfall ends the transfer.
 */
#include "quill/client/CurlTransfer.h"

#include <climits>

#include "sxi/core/File.h"

size_t QUILL_CurlWriteToFile(const void* data, size_t size, size_t count, Sxi::File* file) {
    // A size * count that would overflow answers 0, which libcurl treats as a write error.
    if (!file || !data || size == 0 || count > SIZE_MAX / size) return 0;
    size_t total = size * count;
    size_t written = 0;
    const char* bytes = static_cast<const char*>(data);
    // The file writes at most INT32_MAX bytes a call.
    while (written < total) {
        size_t chunk = total - written;
        if (chunk > static_cast<size_t>(INT32_MAX)) chunk = static_cast<size_t>(INT32_MAX);
        int32_t done = file->Write(bytes + written, static_cast<int32_t>(chunk));
        if (done <= 0) break;
        written += static_cast<size_t>(done);
        if (static_cast<size_t>(done) < chunk) break;
    }
    return written;
}
