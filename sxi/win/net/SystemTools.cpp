/*
 * Starts a program from the system folder and waits; success needs both a start and exit code 0.
 */
#include "sxi/win/net/SystemTools.h"

#include "sxi/core/Task.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace Sxi::Networking {

bool RunSystemTool(const char* program, const Array<String>& arguments) {
    Io::Task task(Path::Combine(FileSystem::SystemFolder(), String(program)), arguments);
    return task.RunAndWait() != 0 && task.ExitCode() == 0;
}

}  // namespace Sxi::Networking
