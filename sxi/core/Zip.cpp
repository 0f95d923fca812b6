#include "sxi/core/Zip.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sxi/core/Crc32.h"
#include "sxi/core/Hash.h"
#include "sxi/core/Unicode.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace Sxi {

namespace {

constexpr int32_t kZipChunk = 65536;
constexpr uLong kNameBuffer = 512;
constexpr uLong kUtf8NamesFlag = 0x800;  // general purpose bit 11: the name is UTF-8

// --- minizip's file access over Sxi::File, so archives live where the system's paths say -------

// What the streams of one archive share with the code that drives minizip: whether any read or
// write fell short. minizip does not notice every failed read (some header fields are read with
// their errors dropped), so the extraction checks this itself.
struct IoState {
    bool failed = false;
};

struct Stream {
    File file;
    IoState* state;
};

voidpf OpenStream(voidpf opaque, const void* name, int mode) {
    const String& path = *static_cast<const String*>(name);
    bool write = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0;
    File file(path, write ? File::kWrite : File::kRead);
    if (file.IsNull()) return nullptr;
    return new Stream{file, static_cast<IoState*>(opaque)};
}

// A read that gives fewer bytes than asked is a failure (minizip never reads past the end of a
// sound archive), and it sticks: every later read gives nothing.
uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    if (s->state->failed) return 0;
    uLong done = 0;
    while (done < size) {
        int32_t piece = static_cast<int32_t>(std::min<uLong>(size - done, 1u << 30));
        int32_t got = s->file.Read(static_cast<uint8_t*>(buffer) + done, piece);
        if (got <= 0) break;
        done += static_cast<uLong>(got);
    }
    if (done < size) s->state->failed = true;
    return done;
}

uLong WriteStream(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto* s = static_cast<Stream*>(stream);
    if (s->state->failed || size > static_cast<uLong>(INT32_MAX)) {
        s->state->failed = true;
        return 0;
    }
    int32_t written = s->file.Write(buffer, static_cast<int32_t>(size));
    if (written != static_cast<int32_t>(size)) s->state->failed = true;
    return written > 0 ? static_cast<uLong>(written) : 0;
}

ZPOS64_T TellStream(voidpf, voidpf stream) {
    int32_t position = static_cast<Stream*>(stream)->file.Position();
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    File& file = static_cast<Stream*>(stream)->file;
    int64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file.Position();
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = file.Size();
    if (base < 0) return -1;
    int64_t target = base + static_cast<int64_t>(offset);
    // Files of this library stay below 2 GiB; a seek beyond the end is no seek of a zip reader.
    if (target < 0 || target > INT32_MAX || target > file.Size()) return -1;
    return file.Seek(static_cast<int32_t>(target)) == target ? 0 : -1;
}

int CloseStream(voidpf, voidpf stream) {
    auto* s = static_cast<Stream*>(stream);
    bool failed = s->state->failed;
    delete s;
    return failed ? -1 : 0;
}

int StreamError(voidpf, voidpf stream) { return static_cast<Stream*>(stream)->state->failed ? -1 : 0; }

zlib_filefunc64_def FileFunctions(IoState* state) {
    zlib_filefunc64_def functions{};
    functions.opaque = state;
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    return functions;
}

// --- minizip's reading over an archive in memory --------------------------------------------------

struct MemorySource {
    const ByteArray* bytes;
    IoState* state;
};

struct MemoryStream {
    const uint8_t* data;
    int64_t size;
    int64_t position;
    IoState* state;
};

voidpf OpenMemory(voidpf opaque, const void*, int mode) {
    // Reading only: an archive in memory is never written here.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto* source = static_cast<MemorySource*>(opaque);
    return new MemoryStream{source->bytes->Data(), source->bytes->Size(), 0, source->state};
}

// As with files, a short read is a failure that sticks.
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    if (s->state->failed) return 0;
    const uLong available = static_cast<uLong>(s->size - s->position);
    const uLong count = std::min(size, available);
    if (count > 0) std::memcpy(buffer, s->data + s->position, count);
    s->position += static_cast<int64_t>(count);
    if (count < size) s->state->failed = true;
    return count;
}

uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<ZPOS64_T>(static_cast<MemoryStream*>(stream)->position); }

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    int64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? s->position : origin == ZLIB_FILEFUNC_SEEK_END ? s->size : 0;
    if (offset > static_cast<ZPOS64_T>(INT64_MAX - s->size)) return -1;
    int64_t target = base + static_cast<int64_t>(offset);
    if (target < 0 || target > s->size) return -1;
    s->position = target;
    return 0;
}

int CloseMemory(voidpf, voidpf stream) {
    auto* s = static_cast<MemoryStream*>(stream);
    bool failed = s->state->failed;
    delete s;
    return failed ? -1 : 0;
}

int MemoryError(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->state->failed ? -1 : 0; }

zlib_filefunc64_def MemoryFunctions(MemorySource* source) {
    zlib_filefunc64_def functions{};
    functions.opaque = source;
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = MemoryError;
    return functions;
}

// --- Extraction -------------------------------------------------------------------------------

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// A stored name that stays inside the destination: not empty, no drive or stream (':'), no
// leading separator, no component made only of dots and spaces (".." climbs out; Windows
// trims trailing dots and spaces, so "..." or ". ." could become one), and no component the system
// keeps for a device ("NUL.txt" on Windows would write to the device, not into the folder).
bool IsContainedName(const String& name) {
    int32_t length = name.Length();
    if (length == 0 || IsSeparator(name[0]) || name.Contains(u':')) return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && !IsSeparator(name[i])) continue;
        bool onlyDots = true;
        for (int32_t k = start; k < i; ++k)
            if (name[k] != u'.' && name[k] != u' ') onlyDots = false;
        bool lastAndEmpty = i == start && i == length;  // a folder entry's trailing separator
        if (i == start ? !lastAndEmpty : onlyDots) return false;
        if (i > start && Path::IsReservedName(name.Mid(start, i - start))) return false;
        start = i + 1;
    }
    return true;
}

// The folder as the system resolves it, with its separator: what every target must begin with.
String ResolvedBase(const String& folder) { return Path::AppendSeparator(Path::FullPath(folder)); }

// Whether the system resolves the target to a place below the resolved base.
bool ResolvesInside(const String& target, const String& base) {
    String full = Path::FullPath(target);
    if (base.Length() <= 1 || full.Length() <= base.Length()) return false;
    return String::CompareIgnoreCase(full.Mid(0, base.Length()), base) == 0;
}

// One extraction: its limits, the bytes written so far, and what it made, so that an archive that
// goes past a limit leaves nothing behind.
struct Extraction {
    Extraction(const ZipLimits& limits, const String& folder) : limits(limits), base(ResolvedBase(folder)) {}

    const ZipLimits& limits;
    const String base;
    std::unique_ptr<uint8_t[]> buffer{new uint8_t[kZipChunk]};  // one for every entry
    int64_t totalBytes = 0;
    std::vector<String> files;    // written (or replaced) files
    std::vector<ByteArray> digests;  // the SHA-256 of each file's bytes, as written
    std::vector<String> folders;  // the topmost folder of each folder chain it made
    // Each file's place in `files`, by its path folded as the file systems of both platforms fold
    // names (ASCII case): one lookup per entry, however many came before.
    std::unordered_map<std::u16string, size_t> places;

    // The place of the file at the target: a file the archive writes again keeps its first place
    // (and the name it was made with) and is listed once, with what it holds at the end.
    size_t PlaceOf(const String& target) {
        const String folded = target.ToUpperAscii();
        auto [place, added] = places.try_emplace(std::u16string(folded.Units(), static_cast<size_t>(folded.Length())),
                                                 files.size());
        if (added) {
            files.push_back(target);
            digests.emplace_back();
        }
        return place->second;
    }

    // Makes the folder and its missing parents, remembering the topmost one made.
    bool MakeFolder(const String& path) {
        String topmost;
        for (String at = path; at.Length() > 0 && !FileSystem::IsDirectory(at);) {
            topmost = at;
            String parent = Path::Directory(at);
            if (parent.Length() >= at.Length()) break;
            at = parent;
        }
        if (topmost.Length() == 0) return true;
        if (!FileSystem::CreateDirectoryPath(path)) return false;
        folders.push_back(topmost);
        return true;
    }

    void RemoveWhatWasWritten() {
        for (const String& file : files) FileSystem::DeleteFile(file);
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) FileSystem::DeleteDirectory(*folder);
    }
};

// An entry or the archive went past a limit.
constexpr int kPastLimit = -2;

// The type bits of a Unix mode, as zip tools keep them in the upper half of the external attributes.
constexpr uint32_t kModeTypeMask = 0170000;
constexpr uint32_t kModeSymbolicLink = 0120000;

// Extracts the current entry: 0 for success, kPastLimit, -1 or minizip's error code otherwise.
int ExtractCurrent(unzFile archive, const String& folder, const IoState& io, Extraction& extraction) {
    unz_file_info64 info{};
    char name[kNameBuffer] = {};
    int result = unzGetCurrentFileInfo64(archive, &info, name, kNameBuffer, nullptr, 0, nullptr, 0);
    // A name that filled the buffer is cut short (and unterminated): never a name to write.
    bool truncated = result == UNZ_OK && info.size_filename >= kNameBuffer;
    if (result == UNZ_OK && io.failed) result = UNZ_ERRNO;
    if (result != UNZ_OK) return result;
    if (truncated) return -1;
    // A link's data is its target: written out as a file it would be a file the archive's maker
    // chose the content of under a name that was meant to lead elsewhere.
    if (((info.external_fa >> 16) & kModeTypeMask) == kModeSymbolicLink) return -1;

    String stored = String::FromUtf8(name, static_cast<int32_t>(info.size_filename));
    if (!IsContainedName(stored)) return -1;
    String target = Path::Combine(folder, Path::ToNativeSeparators(stored));
    if (!ResolvesInside(target, extraction.base)) return -1;

    if (IsSeparator(stored[stored.Length() - 1]))
        return extraction.MakeFolder(Path::RemoveTrailingSeparator(target)) ? 0 : -1;

    result = unzOpenCurrentFile(archive);
    if (result != UNZ_OK) {
        unzCloseCurrentFile(archive);
        return result;
    }
    if (!extraction.MakeFolder(Path::Directory(target))) {
        unzCloseCurrentFile(archive);
        return -1;
    }
    File file(target, File::kWrite);
    if (file.IsNull()) {
        unzCloseCurrentFile(archive);
        return -1;
    }
    const size_t place = extraction.PlaceOf(target);
    Crypto::Sha256 digest;
    uint8_t* buffer = extraction.buffer.get();
    int64_t entryBytes = 0;
    for (;;) {
        int got = unzReadCurrentFile(archive, buffer, kZipChunk);
        if (got < 0) {
            result = got;  // damaged data: the entry fails rather than leave a short file as success
            break;
        }
        if (got == 0) break;
        // Counted on the inflated bytes before they reach the disk, whatever the headers said.
        entryBytes += got;
        extraction.totalBytes += got;
        if (entryBytes > extraction.limits.maxEntryBytes || extraction.totalBytes > extraction.limits.maxTotalBytes) {
            result = kPastLimit;
            break;
        }
        if (file.Write(buffer, got) != got) {
            result = -1;
            break;
        }
        digest.Update(buffer, got);
    }
    if (!file.Flush() && result == UNZ_OK) result = -1;
    file = File();
    int closed = unzCloseCurrentFile(archive);  // reports a CRC mismatch of a fully read entry
    if (result == UNZ_OK) result = closed;
    if (result == UNZ_OK && io.failed) result = UNZ_ERRNO;
    if (result == UNZ_OK) {
        ByteArray sha256 = digest.Final();
        if (sha256.IsNull()) return -1;
        extraction.digests[place] = sha256;
    }
    return result;
}

// Every entry of an opened archive below the folder; closes the archive.
bool ExtractAll(unzFile archive, const IoState& io, const String& folder, const ZipLimits& limits,
                Array<ZipExtractedFile>* written) {
    unz_global_info64 global{};
    int result = unzGetGlobalInfo64(archive, &global);
    // The central directory states how many entries follow: too many are refused before any is written.
    if (result == UNZ_OK && global.number_entry > static_cast<ZPOS64_T>(std::max<int64_t>(limits.maxEntries, 0)))
        result = kPastLimit;
    Extraction extraction(limits, folder);
    for (ZPOS64_T i = 0; result == UNZ_OK && i < global.number_entry; ++i) {
        if (static_cast<int64_t>(i) >= limits.maxEntries) {
            result = kPastLimit;
            break;
        }
        result = ExtractCurrent(archive, folder, io, extraction);
        if (result == UNZ_OK && i + 1 < global.number_entry) result = unzGoToNextFile(archive);
    }
    int closed = unzClose(archive);
    if (result == kPastLimit) extraction.RemoveWhatWasWritten();
    if (result == UNZ_OK) result = closed;
    const bool ok = result == UNZ_OK && !io.failed;
    if (ok && written) {
        for (size_t i = 0; i < extraction.files.size(); ++i)
            written->Append(ZipExtractedFile{extraction.files[i], extraction.digests[i]});
    }
    return ok;
}

}  // namespace

struct Zip::Archive {
    IoState io;
    zipFile handle = nullptr;
    ~Archive() {
        if (handle) zipClose(handle, nullptr);
    }
};

Zip::Zip() = default;
Zip::Zip(const Zip&) = default;
Zip& Zip::operator=(const Zip&) = default;
Zip::~Zip() = default;

Zip Zip::Create(const String& archivePath) {
    if (!Path::IsRooted(archivePath)) return Zip();
    String parent = Path::Directory(archivePath);
    if (!FileSystem::IsDirectory(parent) && !FileSystem::CreateDirectoryPath(parent)) return Zip();
    Zip zip;
    zip.archive_.MakeNew();
    zlib_filefunc64_def functions = FileFunctions(&zip.archive_->io);
    zip.archive_->handle = zipOpen2_64(&archivePath, APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip.archive_->handle == nullptr) return Zip();
    return zip;
}

bool Zip::ZipFile(const String& path) { return ZipFile(path, Path::FileName(path)); }

bool Zip::ZipFile(const String& path, const String& name) {
    if (IsNull() || name.Length() == 0 || !Path::IsRooted(path) || !File::Exists(path)) return false;
    zip_fileinfo info{};
    // Read before the file is held open: the time is read through a handle that shares nothing.
    DateTimeParts parts = FileSystem::LastWriteTime(path).ToParts();
    // The file is opened before the entry: one that cannot be read adds no entry at all.
    File file(path, File::kRead);
    if (file.IsNull()) return false;
    int32_t size = file.Size();

    info.tmz_date.tm_sec = parts.Second();
    info.tmz_date.tm_min = parts.Minute();
    info.tmz_date.tm_hour = parts.Hour();
    info.tmz_date.tm_mday = parts.Day();
    info.tmz_date.tm_mon = parts.Month() > 0 ? parts.Month() - 1u : 0u;
    info.tmz_date.tm_year = parts.Year();
    String stored = name.Replace(u'\\', u'/');
    ByteArray utf8 = stored.ToUtf8(0);  // with its terminating NUL
    uLong flags = stored.IsAscii() ? 0 : kUtf8NamesFlag;
    zipFile handle = archive_->handle;
    if (zipOpenNewFileInZip4_64(handle, reinterpret_cast<const char*>(utf8.Data()), &info, nullptr, 0, nullptr, 0,
                                nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0, flags, 0) != ZIP_OK)
        return false;

    bool ok = true;
    int64_t total = 0;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kZipChunk]);
    for (;;) {
        int32_t got = file.Read(buffer.get(), kZipChunk);
        if (got <= 0) break;
        total += got;
        if (zipWriteInFileInZip(handle, buffer.get(), static_cast<unsigned>(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // A read that stopped before the file's end is a failure, not a shorter entry.
    if (total != size) ok = false;
    if (zipCloseFileInZip(handle) != ZIP_OK) ok = false;
    return ok;
}

bool Zip::ZipFolder(const String& folder) {
    // The platform's own separator: a Windows one would make every Mac path miss the folder.
    String base = Path::AppendSeparator(folder);
    Array<String> files = FileSystem::ListDirectory(base, String(), ListFlag::Files | ListFlag::Recursive);
    if (files.IsEmpty()) return false;
    for (const String& path : files) {
        if (!ZipFile(path, path.Mid(base.Length()))) return false;
    }
    return true;
}

uint32_t Zip::Crc32OfFile(const String& path) {
    if (!Path::IsRooted(path)) return 0;
    File file(path, File::kRead);
    if (file.IsNull()) return 0;
    uint32_t crc = 0;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kZipChunk]);
    for (int32_t got; (got = file.Read(buffer.get(), kZipChunk)) > 0;) Crc32::Update(buffer.get(), got, crc);
    return crc;
}

bool Zip::Extract(const String& archivePath, const String& folder, const ZipLimits& limits,
                  Array<ZipExtractedFile>* written) {
    if (!Path::IsRooted(archivePath) || !Path::IsRooted(folder)) return false;
    IoState io;
    zlib_filefunc64_def functions = FileFunctions(&io);
    unzFile archive = unzOpen2_64(&archivePath, &functions);
    if (archive == nullptr) return false;
    return ExtractAll(archive, io, folder, limits, written);
}

bool Zip::ExtractFromMemory(const ByteArray& bytes, const String& folder, const ZipLimits& limits,
                            Array<ZipExtractedFile>* written) {
    if (!Path::IsRooted(folder)) return false;
    IoState io;
    MemorySource source{&bytes, &io};
    zlib_filefunc64_def functions = MemoryFunctions(&source);
    static const char kName[] = "memory";  // minizip wants a name to open; the source ignores it
    unzFile archive = unzOpen2_64(kName, &functions);
    if (archive == nullptr) return false;
    return ExtractAll(archive, io, folder, limits, written);
}

}  // namespace Sxi
