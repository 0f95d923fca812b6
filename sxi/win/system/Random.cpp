// The Windows half of Sxi::Random: the system's CryptoAPI provider.
#include "sxi/core/Random.h"

#include <cstring>

#include "host/win/crypt.h"

namespace Sxi::Random {

namespace {

constexpr DWORD kContextFlags = CRYPT_VERIFYCONTEXT | CRYPT_SILENT;

// One provider context for the duration of a fill.
class ProviderContext {
public:
    ProviderContext() {
        if (!CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, kContextFlags)) {
            handle_ = 0;
            if (GetLastError() == NTE_BAD_KEYSET &&
                !CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, kContextFlags | CRYPT_NEWKEYSET))
                handle_ = 0;
        }
    }
    ~ProviderContext() {
        if (handle_ != 0) CryptReleaseContext(handle_, 0);
    }
    ProviderContext(const ProviderContext&) = delete;
    ProviderContext& operator=(const ProviderContext&) = delete;

    bool IsOpen() const { return handle_ != 0; }
    HCRYPTPROV Handle() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};
}  // namespace

bool Fill(void* buffer, int32_t length) {
    if (buffer == nullptr || length <= 0) return false;
    ProviderContext context;
    if (!context.IsOpen()) return false;
    // The buffer is only written by a successful call, so a failure leaves it as it was.
    ByteArray staging(length);
    uint8_t* bytes = staging.MutableData();
    if (bytes == nullptr || !CryptGenRandom(context.Handle(), static_cast<DWORD>(length), bytes)) return false;
    std::memcpy(buffer, bytes, static_cast<size_t>(length));
    std::memset(bytes, 0, static_cast<size_t>(length));
    return true;
}

}  // namespace Sxi::Random
