// Our SHA-1, PBKDF2, CRC-32 and Blowfish next to the libraries they could have been taken from.
// Each pair runs on the same input; compare bytes_per_second (or time for PBKDF2).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <random>
#include <string>

#include "sxi/core/Blowfish.h"
#include "sxi/core/Crc32.h"
#include "sxi/core/Hash.h"

namespace {

// The buffer is 1 MiB of pseudorandom bytes from the fixed seed 42, built once on the first call,
// so every benchmark and every run reads the same input; callers pass 0 and take a prefix of it
// themselves.
const std::string& Data(size_t size) {
    static std::string data = [] {
        std::mt19937 random(42);
        std::string bytes(1 << 20, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    }();
    (void)size;
    return data;
}

void Sha1Own(benchmark::State& state) {
    const std::string& data = Data(0);
    // The range is 64 or 1 << 20, so both hash either a short prefix or the whole buffer.
    size_t size = static_cast<size_t>(state.range(0));
    // Five 32-bit words hold the 20-byte SHA-1 digest.
    uint32_t digest[5];
    for (auto _ : state) {
        Sxi::Crypto::Sha1(data.data(), size, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Sha1OpenSsl(benchmark::State& state) {
    const std::string& data = Data(0);
    size_t size = static_cast<size_t>(state.range(0));
    unsigned char digest[20];
    // The digest is fetched once, outside the timed loop, so the provider lookup is not measured;
    // it is freed after the loop.
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    for (auto _ : state) {
        unsigned int length = 0;
        EVP_Digest(data.data(), size, digest, &length, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_free(md);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

BENCHMARK(Sha1Own)->Arg(64)->Arg(1 << 20);
BENCHMARK(Sha1OpenSsl)->Arg(64)->Arg(1 << 20);

// The WPA pre-shared key: 4096 iterations, 32 bytes.
void Pbkdf2Own(benchmark::State& state) {
    for (auto _ : state) {
        // The lengths 12 and 11 are the literals' character counts without terminators, so both
        // PBKDF2 benchmarks derive from the same bytes.
        Sxi::ByteArray key = Sxi::Crypto::DeriveKey("a passphrase", 12, "NetworkName", 11, 4096, 32);
        benchmark::DoNotOptimize(key.Data());
    }
}

void Pbkdf2OpenSsl(benchmark::State& state) {
    unsigned char key[32];
    for (auto _ : state) {
        PKCS5_PBKDF2_HMAC_SHA1("a passphrase", 12, reinterpret_cast<const unsigned char*>("NetworkName"), 11, 4096,
                               32, key);
        benchmark::DoNotOptimize(key);
    }
}

BENCHMARK(Pbkdf2Own)->Unit(benchmark::kMicrosecond);
BENCHMARK(Pbkdf2OpenSsl)->Unit(benchmark::kMicrosecond);

void Crc32Own(benchmark::State& state) {
    const std::string& data = Data(0);
    // Hashes the whole 1 MiB buffer each iteration, with its size passed as a 32-bit count.
    for (auto _ : state) benchmark::DoNotOptimize(Sxi::Crc32::Of(data.data(), static_cast<int32_t>(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void Crc32Zlib(benchmark::State& state) {
    const std::string& data = Data(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(Crc32Own);
BENCHMARK(Crc32Zlib);

const std::string kBlowfishKey = "0123456789abcdef";
// 64 KiB is a whole number of Blowfish's 8-byte blocks, so ECB needs no padding.
constexpr int kBlowfishBytes = 64 * 1024;

void BlowfishEcbOwn(benchmark::State& state) {
    // Both Blowfish benchmarks use the same 16-byte key and the first 64 KiB of the shared buffer.
    Sxi::Crypto::Blowfish cipher(Sxi::ByteArray(kBlowfishKey.data(), 16));
    Sxi::ByteArray data(Data(0).data(), kBlowfishBytes);
    for (auto _ : state) {
        cipher.Encrypt(data, Sxi::Crypto::Blowfish::Ecb);
        benchmark::DoNotOptimize(data.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlowfishBytes);
}

void BlowfishEcbOpenSsl(benchmark::State& state) {
    // Blowfish is in OpenSSL 3's legacy provider, and loading a provider explicitly stops the
    // default one from loading by itself, so both are loaded; the statics load them once and keep
    // them for the process.
    static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Fetching only when both providers loaded lets a missing one end in the skip below.
    EVP_CIPHER* cipher = standard && legacy ? EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr) : nullptr;
    if (cipher == nullptr) {
        state.SkipWithError("OpenSSL's legacy provider (Blowfish) is not available");
        return;
    }
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // ECB takes no IV, so nullptr is passed.
    EVP_EncryptInit_ex(context, cipher, nullptr, reinterpret_cast<const unsigned char*>(kBlowfishKey.data()), nullptr);
    // With padding off, each update over 64 KiB writes exactly 64 KiB and no final call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::string data = Data(0).substr(0, kBlowfishBytes);
    for (auto _ : state) {
        int written = 0;
        // Input and output are the same buffer, an exact overlap that EVP allows, so each pass
        // enciphers the previous pass's output.
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(data.data()), &written,
                          reinterpret_cast<const unsigned char*>(data.data()), kBlowfishBytes);
        benchmark::DoNotOptimize(data.data());
    }
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlowfishBytes);
}

BENCHMARK(BlowfishEcbOwn);
BENCHMARK(BlowfishEcbOpenSsl);

}  // namespace
