#pragma once
// A transfer helper for downloads made with libcurl directly (the self-update's archive): the
// write callback that stores the received bytes in a Sxi::File. It lives apart from the protocol
// client, which takes no Sxi type (library quill_curl_file).
#include <cstddef>

namespace Sxi {
class File;
}

// libcurl's write callback: writes size * count bytes to the file and answers the number written;
// a short count (a file not open for writing, a failed write) makes libcurl stop the transfer.
size_t QUILL_CurlWriteToFile(const void* data, size_t size, size_t count, Sxi::File* file);
