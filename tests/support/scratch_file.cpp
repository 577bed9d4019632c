/*
 * Opens a self-deleting binary file, through std::tmpfile or, on Windows, by passing one file from
 * handle to descriptor to stream.
 */
#include "tests/support/scratch_file.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

std::FILE *scratch_file() {
    char folder[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // A length above MAX_PATH is the size needed, with no path in folder.
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "hxg", 0, path) == 0)
        return nullptr;
    // GetTempFileName made the file; it is opened again to be deleted on close.
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // No handle exists to delete the file on closing, so it goes by name.
        DeleteFileA(path);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    // The descriptor owns the handle by now, so on failure _close alone releases both and deletes
    // the file.
    std::FILE *file = _fdopen(fd, "w+b");
    if (file == nullptr)
        _close(fd);
    return file;
}

#else

std::FILE *scratch_file() { return std::tmpfile(); }

#endif
