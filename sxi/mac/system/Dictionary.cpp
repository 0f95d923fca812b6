#include "sxi/mac/system/Dictionary.h"

namespace Sxi::MacOsX {

Dictionary Dictionary::Load(const String& path) {
    Dictionary document;
    if (path.IsEmpty()) return document;
    document.record_ = std::make_shared<Record>(Record{PropertyListFile::Load(path, true), path});
    return document;
}

String Dictionary::GetString(const String& key) const { return record_ ? record_->file.GetString(key) : String(); }
bool Dictionary::HasKey(const String& key) const { return record_ && record_->file.HasKey(key); }
int32_t Dictionary::GetInt(const String& key) const { return record_ ? record_->file.GetInt(key, 0) : 0; }

bool Dictionary::SetString(const String& key, const String& value) {
    return record_ && record_->file.SetString(key, value);
}

bool Dictionary::SetInt(const String& key, int32_t value) { return record_ && record_->file.SetInt(key, value); }

bool Dictionary::Remove(const String& key) { return record_ && record_->file.RemoveKey(key); }

bool Dictionary::DeleteFile() {
    if (!record_) return false;
    bool deleted = PropertyListFile::DeleteFile(record_->path);
    record_.reset();
    return deleted;
}

}  // namespace Sxi::MacOsX
