#pragma once
// Anonymous pipes of the Windows stand-in, the channel between a program and the standard output
// and error of a child process it started (host/win/createprocess.h).
//
// Kept from the platform: a pipe holds 4096 bytes when created with a size of 0 (the size asked
// for otherwise); a writer blocks while the pipe is full; ReadFile answers what is there (at least
// one byte, at most what was asked), blocks while the pipe is empty and any write end is still open
// (in this process or inherited by a child), and fails with ERROR_BROKEN_PIPE once every write end
// is closed and everything was read; writing once every read end is closed fails with ERROR_NO_DATA.
// The security attributes' bInheritHandle marks both ends inheritable (host/win/handleinfo.h).
// Not kept: named pipes, overlapped and message-mode I/O.
// Failure switches: "CreatePipe"; "ReadFile:pipe" and "WriteFile:pipe".
#include <atomic>
#include <memory>
#include <string_view>

#include "host/win/handles.h"
#include "host/win/types.h"

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES pipeAttributes, DWORD size);

namespace hostwin {

// A kernel object that ReadFile and WriteFile serve instead of a disk file (an end of a pipe).
class StreamObject : public KernelObject {
public:
    virtual BOOL Read(void* buffer, DWORD size, DWORD* read) = 0;
    virtual BOOL Write(const void* buffer, DWORD size, DWORD* written) = 0;
};

// The copy of a pipe's write end that a child process inherited: the simulated program writes its
// output through it until the process ends, which closes it.
class InheritedPipeEnd {
public:
    virtual ~InheritedPipeEnd() = default;
    // Writes all bytes, blocking while the pipe is full; false once nobody can read them or `stop`
    // is set (the process was ended).
    virtual bool Write(std::string_view bytes, const std::atomic<bool>& stop) = 0;
    // Closes this copy (once); a writer blocked in Write looks at `stop` again.
    virtual void Close() = 0;
};

// The inherited copy of a handle for a child; null unless the handle is the write end of a pipe.
std::shared_ptr<InheritedPipeEnd> InheritPipeEnd(HANDLE handle);

}  // namespace hostwin
