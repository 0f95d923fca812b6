#include "apps/win/UpdateCleanup.h"

#include "setup/engine/UpdateFiles.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"

std::vector<Sxi::String> RemoveLeftUpdateFolders(const Sxi::String& programFolder, const Sxi::String& tempFolder) {
    std::vector<Sxi::String> removed;
    // Only the elevated program may remove what the elevated program made; without its token the
    // first file would refuse anyway.
    if (tempFolder.IsEmpty() || !Sxi::System::IsElevatedAdmin()) return removed;
    const UpdateTempFolder corvane(Sxi::Path::Combine(Sxi::FileSystem::LongPathName(tempFolder), Sxi::String("Corvane")));
    for (const Sxi::String& folder : corvane.RemoveLeftUpdates(programFolder)) removed.push_back(folder);
    return removed;
}
