#pragma once
// Basic Windows types, constants and the last-error slot of the Windows stand-in.
// Written from what our callers need; wide text is UTF-16 in char16_t as on Windows.
// Only the Windows half of the Sxi library and the Windows programs include the Windows stand-in.
#if SXI_PLATFORM_MAC
#error "host/win is the Windows stand-in; the Mac build must not include it"
#endif
#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using HRESULT = int32_t;
using LCID = uint32_t;
using LANGID = uint16_t;
using WCHAR = char16_t;
using CHAR = char;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using HANDLE = void*;
using HMODULE = struct HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = intptr_t (*)();
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
// Defined only when no other header has done so; the functions here return exactly 1 or 0.
#define TRUE 1
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK
// Counted in characters including the terminator; process names in toolhelp.cpp are cut to 259.
#define MAX_PATH 260

// The all-ones pointer, distinct from null. CreateToolhelp32Snapshot fails with this value, while
// CreateWaitableTimerW fails with null.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// Used both as a wait timeout and by Sleep, which maps it to the clock's kInfinite.
#define INFINITE 0xFFFFFFFFu

// A count of 100 ns ticks split into 32-bit halves; time.cpp joins them as high << 32 | low.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// wDayOfWeek is filled on output but ignored by SystemTimeToFileTime.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// 16 bytes: 4 + 2 + 2 + 8.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// The 64-bit value can also be seen as two halves; HighPart is signed, so a negative QuadPart,
// such as a relative due time, has a negative HighPart.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// System error codes our callers test for.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
// Ends a walk through a process snapshot.
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MORE_DATA = 234;
// Shares the value 259 with STILL_ACTIVE; the two belong to different kinds of result.
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
// A wait result kept among the error codes; the same number serves both purposes.
constexpr DWORD WAIT_TIMEOUT = 258;
// The list is not sorted by value, so search by name before adding a code; a second definition of
// the same name will not compile.
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_INVALID_OWNER = 1307;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_NOACCESS = 998;

// HRESULT values and helpers.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// Every failure value has its top bit set, so it is negative as an int32 and FAILED only has to
// test the sign.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// These three are HRESULT_FROM_WIN32 of Win32 codes: 5 | 0x80070000 = 0x80070005, and likewise 14
// (0xE) and 87 (0x57).
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// S_FALSE, which is 1, also counts as success; only the sign decides.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// 0 and negative values unchanged; a positive code c becomes 0x80070000 | (c & 0xFFFF).
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
    // The signed cast makes any code with the top bit set pass through unchanged. A code above
    // 0xFFFF loses its upper bits, for example 0x10005 → 0x80070005, while 87 becomes 0x80070057.
    return static_cast<HRESULT>(code) <= 0 ? static_cast<HRESULT>(code)
                                           : static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}

// For 0x12345678, LOWORD is 0x5678 and HIWORD is 0x1234; bits above 31 of a 64-bit argument are
// dropped.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The inverse of LOWORD and HIWORD: MAKELONG(0x5678, 0x1234) = 0x12345678.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
// For example, MAKEWORD(0x34, 0x12) = 0x1234; the shift is done in int and then narrowed to WORD.
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }

// The calling thread's last-error code.
DWORD GetLastError();
// Success does not always reset it: CreateWaitableTimerW sets ERROR_SUCCESS, while
// SetWaitableTimer leaves the last value in place.
void SetLastError(DWORD error);

// ---- Kernel objects, waits, registry and messages (shared by several stand-in areas) ----
using HWND = struct HWND__*;
using HKEY = struct HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using ACCESS_MASK = DWORD;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPLONG = LONG*;

// The functions that take this in the files here ignore it: CreateWaitableTimerW leaves the
// parameter unnamed, and CreateThread's declaration gives no use for it.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// DrawAnimatedRects uses a point as the offset added to rectangles.
struct POINT {
    LONG x;
    LONG y;
};

// Standard access rights of every kernel object.
constexpr DWORD DELETE = 0x00010000;
constexpr DWORD READ_CONTROL = 0x00020000;
constexpr DWORD WRITE_DAC = 0x00040000;
constexpr DWORD WRITE_OWNER = 0x00080000;
constexpr DWORD SYNCHRONIZE = 0x00100000;
// Equals DELETE | READ_CONTROL | WRITE_DAC | WRITE_OWNER (0x10000 + 0x20000 + 0x40000 + 0x80000);
// adding SYNCHRONIZE gives STANDARD_RIGHTS_ALL, 0x001F0000.
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
// Both the read and the write sets are READ_CONTROL alone.
constexpr DWORD STANDARD_RIGHTS_READ = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_WRITE = READ_CONTROL;
constexpr DWORD STANDARD_RIGHTS_ALL = 0x001F0000;
constexpr DWORD MAXIMUM_ALLOWED = 0x02000000;

// Results of the wait functions.
constexpr DWORD WAIT_OBJECT_0 = 0;
// Equal to WAIT_ABANDONED_0; an abandoned result for the object at index i is WAIT_ABANDONED_0 +
// i, in the same way as WAIT_OBJECT_0 + i.
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
// The same all-ones value as INFINITE and (DWORD)−1.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// The most handles a single wait call accepts.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

// Returned by Process32FirstW and Process32NextW when dwSize is too small.
constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_TOO_MANY_POSTS = 298;
constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_KEY_DELETED = 1018;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_TIMEOUT = 1460;

// Codes of the locale functions (host/win/nls.h).
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
// Further system error codes of the file, time, security and library stand-ins.
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_ACCESS = 12;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_CURRENT_DIRECTORY = 16;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_CANNOT_MAKE = 82;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_NO_TOKEN = 1008;
constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
constexpr DWORD ERROR_NONE_MAPPED = 1332;
constexpr DWORD ERROR_INVALID_SID = 1337;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
constexpr DWORD NERR_UserNotFound = 2221;
constexpr DWORD ERROR_MUI_FILE_NOT_FOUND = 15100;

// Local memory: the buffers the system allocates for a caller.
using HLOCAL = void*;
constexpr DWORD ERROR_INVALID_LEVEL = 124;

// ---- Windows and their classes (host/win/windows.h), power and device notifications ----
using ATOM = WORD;
using HICON = struct HICON__*;
using HCURSOR = HICON;
using HBRUSH = struct HBRUSH__*;
using HMENU = struct HMENU__*;
using LPCGUID = const GUID*;
// Error codes of the window and window-class calls.
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
