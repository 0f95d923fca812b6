#pragma once
// The self-update's traffic: the update query (one call of the update service's
// GetSoftwareByTypeRequest through the protocol client) and the downloads of the archive and its
// signature (libcurl). Both go over HTTPS only, verifying the server's certificate and name
// against the trusted roots the caller hands in (the system's, in memory); a download follows at
// most a few redirects, and only to HTTPS, and stops at its size limit, its time limit, or when
// the user cancels or goes back. Addresses are logged without user information, query and fragment.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"
#include "sxi/core/Zip.h"

class ThreadInterface;

namespace QUILL::Corvane_schemas {
class GetSoftwareByTypeRequestResponseStruct;
}

// Limits of the update's traffic and of its unpacking, all in this one place (tests and tools may
// lower them).
struct UpdateLimits {
    int32_t queryTimeoutSeconds = 5;
    int32_t downloadTimeoutSeconds = 120;
    int64_t maxArchiveBytes = 64ll * 1024 * 1024;
    int64_t maxSignatureBytes = 2048;
    int32_t maxRedirects = 5;
    // An update holds a few hundred files and some tens of megabytes; these stop an archive that
    // would fill the disk or the folder, whoever signed it, before much of it is written.
    Sxi::ZipLimits unpack{4096, 256ll * 1024 * 1024, 1024ll * 1024 * 1024};
};
UpdateLimits GetUpdateLimits();
void SetUpdateLimits(const UpdateLimits& limits);

// The service's software type of a model named in "model.txt" (exact names), -1 for another model.
int32_t SoftwareTypeOfModel(const Sxi::String& modelName);
// The service's name of the running Windows (Sxi::System::OsKind), -1 for another system.
int32_t OsNameOfSystem(int osKind);

// The address without user information, query and fragment; a placeholder when it does not parse.
Sxi::String RedactUpdateUrl(const Sxi::String& url);
// True for an absolute https: address that libcurl can parse.
bool IsHttpsUrl(const Sxi::String& url);
// The address of the signature: ".sig" appended to the path of the archive's address.
Sxi::String SignatureUrl(const Sxi::String& archiveUrl);

// The offer of a reply: true when both "DownloadURI" and "Checksum" are present.
bool ReadUpdateOffer(const QUILL::Corvane_schemas::GetSoftwareByTypeRequestResponseStruct& reply,
                     Sxi::String& downloadUrl, uint32_t& expectedCrc);

// Asks the update service whether a newer program exists; true with the archive's address and
// CRC-32 when one is offered (over HTTPS). Without trusted roots nothing is asked.
bool CheckForSoftwareUpdate(const Sxi::String& queryUrl, Sxi::Locale locale, const Sxi::String& modelName,
                            const Sxi::String& macOverride, const Sxi::ByteArray& trustedRoots,
                            Sxi::String& downloadUrl, uint32_t& expectedCrc);

// Downloads the archive into memory (at most maxArchiveBytes); true for a whole reply with HTTP
// 200. It is never written to a file: the temporary folder is the user's to change. With a thread,
// a cancel or back request stops the transfer.
bool DownloadSoftwareUpdate(const Sxi::String& url, const Sxi::ByteArray& trustedRoots, ThreadInterface* thread,
                            Sxi::ByteArray& archive);
// Downloads the archive's signature into memory (at most maxSignatureBytes); false when it does
// not come whole with HTTP 200.
bool DownloadUpdateSignature(const Sxi::String& url, const Sxi::ByteArray& trustedRoots, ThreadInterface* thread,
                             Sxi::ByteArray& signature);
