#include "sxi/mac/system/PropertyList.h"

#include <string>

#include "host/mac/posix.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/OwnershipRules.h"
#include "sxi/mac/system/RootFolders.h"

namespace Sxi::MacOsX {

struct PropertyListFile::Record {
    String path;
    CFMutableDictionaryRef dictionary = nullptr;
    ~Record() {
        if (dictionary) CFRelease(dictionary);
    }
};

namespace {

// The parsed list when the bytes are a property list without error; null otherwise.
CFHolder ParseBytes(const ByteArray& bytes, String* error) {
    CFHolder data = CFHolder::Adopt(CFDataCreate(kCFAllocatorDefault, bytes.Data(), bytes.Size()));
    if (data.IsNull()) return CFHolder();
    CFStringRef errorText = nullptr;
    CFHolder list = CFHolder::Adopt(
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data.As<CFDataRef>(), kCFPropertyListImmutable, &errorText));
    if (errorText) {
        if (error) *error = FromCFString(errorText);
        CFRelease(errorText);
        return CFHolder();
    }
    return list;
}

bool IsDictionary(const CFHolder& list) { return !list.IsNull() && CFGetTypeID(list.Get()) == CFDictionaryGetTypeID(); }

bool IsStorable(CFTypeRef value) {
    CFTypeID type = CFGetTypeID(value);
    return type == CFStringGetTypeID() || type == CFDataGetTypeID() || type == CFNumberGetTypeID() ||
           type == CFBooleanGetTypeID();
}

// A file's folder, opened for writing into it (by root without following anything another user
// could have planted: RootFolders.h), and the file's name in it. Invalid when the folder cannot be
// opened or the path names no file.
class FileInFolder {
public:
    explicit FileInFolder(const String& path) {
        const std::string text = Utf8(path);
        const size_t slash = text.find_last_of('/');
        if (slash == std::string::npos || slash + 1 == text.size()) return;
        name_ = text.substr(slash + 1);
        folder_ = OpenFolderForWriting(FromSystemPath(text.substr(0, slash + 1).c_str()));
    }
    ~FileInFolder() {
        if (folder_ >= 0) posix::close(folder_);
    }
    FileInFolder(const FileInFolder&) = delete;
    FileInFolder& operator=(const FileInFolder&) = delete;

    bool IsValid() const { return folder_ >= 0; }
    int Folder() const { return folder_; }
    const char* Name() const { return name_.c_str(); }

private:
    int folder_ = -1;
    std::string name_;
};

// Writes the bytes beside the file, makes them durable, then puts them in its place, with the old
// file's owner and permissions, and makes the new entry durable too; on any failure the temporary
// file goes and the old file stays as it was. Everything happens relative to the open folder, so
// the file that is checked is the file that is replaced.
bool ReplaceFile(const String& path, const ByteArray& bytes) {
    FileInFolder target(path);
    if (!target.IsValid()) return false;
    const int folder = target.Folder();
    // Where others may add files, root replaces only its own: another user's file there is theirs to
    // swap again, and root would read their values back.
    if (posix::geteuid() == 0 && !MayReplaceInRootFolder(folder, target.Name())) return false;
    const std::string temporary = std::string(target.Name()) + ".saving";
    posix::unlinkat(folder, temporary.c_str(), 0);  // a leftover of an earlier failure
    int fd = posix::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    const bool root = posix::geteuid() == 0;
    struct stat where{}, old{};
    // Where others may write, whatever stands at the name may have been swapped in a moment ago:
    // root's file keeps root as its owner and gives nobody else write access.
    const bool othersMayWrite = root && (posix::fstat(folder, &where) != 0 || !OnlyRootMayWrite(where));
    if (posix::fstatat(folder, target.Name(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        if (othersMayWrite) {
            if (posix::fchmod(fd, old.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) != 0) ok = false;
        } else {
            // Root must hand the file back to its owner (a user's settings stay the user's); another
            // user can give a file away to nobody, and then keeps it as it can.
            if ((old.st_uid != posix::geteuid() || old.st_gid != posix::getegid()) &&
                posix::fchown(fd, old.st_uid, old.st_gid) != 0 && root)
                ok = false;
            if (ok && posix::fchmod(fd, old.st_mode & 07777) != 0) ok = false;
        }
    }
    const uint8_t* data = bytes.Data();
    size_t left = static_cast<size_t>(bytes.Size());
    while (ok && left > 0) {
        ssize_t written = posix::write(fd, data, left);
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    ok = ok && posix::fsync(fd) == 0;
    ok = posix::close(fd) == 0 && ok;
    ok = ok && posix::renameat(folder, temporary.c_str(), folder, target.Name()) == 0;
    if (!ok) {
        posix::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    // The new name in the folder reaches the disk as well; the file is in place either way.
    if (posix::fsync(folder) != 0)
        Trace(1, "PropertyListFile::Save - the folder of '%1' could not be synced (%2)", path, errno);
    return true;
}

}  // namespace

CFPropertyListRef CFPropertyListCreateFromXmlString(const String& text) {
    String error;
    CFHolder list = ParseBytes(text.ToUtf8(0), &error);  // with the terminating NUL byte
    if (!error.IsEmpty()) {
        Trace(0, "Sxi::MacOsX::CFPropertyListCreateFromXmlString - error parsing!\r\n%1", error);
        return nullptr;
    }
    return list.IsNull() ? nullptr : CFRetain(list.Get());
}

PropertyListFile PropertyListFile::Make(const String& path, CFDictionaryRef dictionary) {
    PropertyListFile file;
    if (path.IsEmpty() || !dictionary) return file;
    CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, dictionary);
    if (!copy) return file;
    file.record_ = std::make_shared<Record>();
    file.record_->path = path;
    file.record_->dictionary = copy;
    return file;
}

PropertyListFile PropertyListFile::Load(const String& path, bool create) {
    if (path.IsEmpty()) return PropertyListFile();
    // A file root may not trust is no list of root's: neither read, nor set aside and replaced.
    if (posix::geteuid() == 0) {
        const int fd = OpenFileForReadingAsRoot(path);
        if (fd < 0 && errno == EACCES) return PropertyListFile();
        if (fd >= 0) posix::close(fd);
    }
    String error;
    CFHolder list = ParseBytes(File::ReadAll(path), &error);
    if (IsDictionary(list)) return Make(path, list.As<CFDictionaryRef>());
    if (!create) return PropertyListFile();
    // Keep what cannot be read rather than overwrite it with the empty dictionary.
    if (File::Exists(path)) {
        String aside = path + String(".unreadable");
        FileInFolder file(path);
        const std::string asideName = std::string(file.Name()) + ".unreadable";
        if (!file.IsValid() || posix::renameat(file.Folder(), file.Name(), file.Folder(), asideName.c_str()) != 0)
            return PropertyListFile();
        Trace(1, "PropertyListFile::Load - '%1' is no property-list dictionary (%2); kept it as '%3'", path,
              error.IsEmpty() ? String("not a dictionary") : error, aside);
    }
    if (!CreateEmptyFile(path)) return PropertyListFile();
    return Load(path, false);
}

String PropertyListFile::Path() const { return record_ ? record_->path : String(); }

bool PropertyListFile::HasKey(const String& key) const {
    if (!record_) return false;
    CFHolder name = CFStringOf(key);
    return CFDictionaryGetCountOfKey(record_->dictionary, name.Get()) > 0;
}

CFTypeRef PropertyListFile::GetValue(const String& key, CFTypeRef fallback) const {
    if (!record_) return fallback;
    CFHolder name = CFStringOf(key);
    CFTypeRef value = CFDictionaryGetValue(record_->dictionary, name.Get());
    return value ? value : fallback;
}

CFMutableDictionaryRef PropertyListFile::GetDictionary() const { return record_ ? record_->dictionary : nullptr; }

String PropertyListFile::GetString(const String& key, const String& fallback) const {
    CFTypeRef value = GetValue(key);
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return fallback;
    return FromCFString(static_cast<CFStringRef>(value));
}

int32_t PropertyListFile::GetInt(const String& key, int32_t fallback) const {
    CFTypeRef value = GetValue(key);
    if (!value) return fallback;
    if (CFGetTypeID(value) == CFBooleanGetTypeID()) return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    if (CFGetTypeID(value) != CFNumberGetTypeID()) return fallback;
    int number = 0;
    return CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &number) ? number : fallback;
}

ByteArray PropertyListFile::GetData(const String& key) const {
    CFTypeRef value = GetValue(key);
    if (!value || CFGetTypeID(value) != CFDataGetTypeID()) return ByteArray();
    return FromCFData(static_cast<CFDataRef>(value));
}

Array<String> PropertyListFile::Keys() const {
    Array<String> keys;
    if (!record_) return keys;
    CFIndex count = CFDictionaryGetCount(record_->dictionary);
    std::vector<const void*> names(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(record_->dictionary, names.data(), values.data());
    for (const void* name : names) keys.Append(FromCFString(static_cast<CFStringRef>(name)));
    return keys;
}

bool PropertyListFile::Save() const {
    if (!record_) return false;
    CFHolder xml = CFHolder::Adopt(CFPropertyListCreateXMLData(kCFAllocatorDefault, record_->dictionary));
    if (xml.IsNull()) return false;
    return ReplaceFile(record_->path, FromCFData(xml.As<CFDataRef>()));
}

bool PropertyListFile::SetValue(const String& key, CFTypeRef value) {
    if (!record_) return false;
    CFHolder name = CFStringOf(key);
    CFHolder old(CFDictionaryGetValue(record_->dictionary, name.Get()));
    auto restore = [&] {
        if (old.IsNull())
            CFDictionaryRemoveValue(record_->dictionary, name.Get());
        else
            CFDictionarySetValue(record_->dictionary, name.Get(), old.Get());
    };
    if (!value) {
        if (old.IsNull()) return true;
        CFDictionaryRemoveValue(record_->dictionary, name.Get());
        if (Save()) return true;
        restore();
        return false;
    }
    if (!IsStorable(value)) return false;
    CFHolder stored(value);
    if (CFGetTypeID(value) == CFBooleanGetTypeID()) {
        int number = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
        stored = CFHolder::Adopt(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &number));
        if (stored.IsNull()) return false;
    }
    CFDictionarySetValue(record_->dictionary, name.Get(), stored.Get());
    if (Save()) return true;
    restore();
    return false;
}

bool PropertyListFile::RemoveKey(const String& key) { return !HasKey(key) || SetValue(key, nullptr); }

bool PropertyListFile::SetData(const String& key, const ByteArray& bytes) {
    if (!record_) return false;
    CFHolder data = CFHolder::Adopt(CFDataCreate(kCFAllocatorDefault, bytes.Data(), bytes.Size()));
    return !data.IsNull() && SetValue(key, data.Get());
}

bool PropertyListFile::SetInt(const String& key, int32_t value) {
    if (!record_) return false;
    int number = value;
    CFHolder stored = CFHolder::Adopt(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &number));
    return !stored.IsNull() && SetValue(key, stored.Get());
}

bool PropertyListFile::SetString(const String& key, const String& text) {
    if (!record_) return false;
    CFHolder stored = CFStringOf(text);
    return !stored.IsNull() && SetValue(key, stored.Get());
}

bool PropertyListFile::Exists(const String& path) { return !Load(path, false).IsNull(); }

bool PropertyListFile::CreateEmptyFile(const String& path) {
    if (Exists(path)) return true;
    int32_t slash = path.IndexOf(u'/', -1, true);
    if (slash < 0) return false;
    if (!FileSystem::CreateDirectoryPath(path.Mid(0, slash + 1))) return false;
    CFHolder empty = CFHolder::Adopt(CFDictionaryCreate(kCFAllocatorDefault, nullptr, nullptr, 0,
                                                        &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    return Make(path, empty.As<CFDictionaryRef>()).Save();
}

bool PropertyListFile::DeleteFile(const String& path) {
    if (!Exists(path)) return true;
    return FileSystem::DeleteFile(path);
}

String PropertyListFile::GetString(const String& path, const String& key, const String& fallback) {
    return Load(path, false).GetString(key, fallback);
}

int32_t PropertyListFile::GetInt(const String& path, const String& key, int32_t fallback) {
    return Load(path, false).GetInt(key, fallback);
}

bool PropertyListFile::SetString(const String& path, const String& key, const String& text) {
    PropertyListFile file = Load(path, true);
    return file.SetString(key, text);
}

bool PropertyListFile::SetInt(const String& path, const String& key, int32_t value) {
    PropertyListFile file = Load(path, true);
    return file.SetInt(key, value);
}

bool PropertyListFile::RemoveKey(const String& path, const String& key) {
    PropertyListFile file = Load(path, false);
    return file.IsNull() || file.RemoveKey(key);
}

}  // namespace Sxi::MacOsX
