// The replaced file on Windows: CreateFile with CREATE_NEW for the
// temporary file, MoveFileEx to give it the target's name, and a console
// control handler for a stop. The handler runs in a thread of its own while
// the game goes on, so the commit is claimed by whoever comes first.
#include "platform/files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int NAME_ROOM = 4096 + 1;

char target_name[NAME_ROOM];          // the file replaced (a link's file, resolved)
char temporary_name[NAME_ROOM + 32];  // the temporary file beside it
HANDLE temporary_file = INVALID_HANDLE_VALUE;

const char *slot_bytes[2] = {nullptr, nullptr};
int slot_length[2] = {0, 0};
volatile LONG text_slot = 0;

volatile LONG commit_claimed = 0;  // 1 once the commit or the drop has begun
volatile LONG commit_done = 0;     // 1 once it is over
int watching = 0;

int write_close_rename() {
    const LONG slot = InterlockedCompareExchange(&text_slot, 0, 0);  // read with a barrier
    const char *bytes = slot_bytes[slot];
    int left = slot_length[slot];
    bool written = bytes != nullptr;  // no text yet: no record, the file goes
    while (written && left > 0) {
        DWORD n = 0;
        if (!WriteFile(temporary_file, bytes, static_cast<DWORD>(left), &n, nullptr) || n == 0) {
            written = false;
            break;
        }
        bytes += n;
        left -= static_cast<int>(n);
    }
    written = CloseHandle(temporary_file) != 0 && written;
    temporary_file = INVALID_HANDLE_VALUE;
    if (written && MoveFileExA(temporary_name, target_name,
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 1;
    DeleteFileA(temporary_name);
    return 0;
}

BOOL WINAPI commit_on_stop(DWORD) {
    if (InterlockedCompareExchange(&commit_claimed, 1, 0) == 0) {
        write_close_rename();
        InterlockedExchange(&commit_done, 1);
    } else {
        for (int i = 0; i < 500 && commit_done == 0; i++)
            Sleep(10);  // the game's own commit is under way: let it end
    }
    return FALSE;  // then the next handler, and the system's own ending
}

void stop_watching() {
    if (watching)
        SetConsoleCtrlHandler(commit_on_stop, FALSE);
    watching = 0;
}

// Whether the name ends at a folder (a slash or a backslash last).
bool names_folder(const char *name, std::size_t length) {
    return length > 0 && (name[length - 1] == '\\' || name[length - 1] == '/');
}

// Looks at an existing target through a handle: a disk file, not a folder,
// writable; a link's own file, resolved, when the target is a link.
int look_at_existing(const char *target, HANDLE file, DWORD *attributes_out) {
    if (GetFileType(file) != FILE_TYPE_DISK)
        return REPLACEMENT_NOT_REGULAR;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information))
        return REPLACEMENT_NOT_MADE;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return REPLACEMENT_NOT_REGULAR;
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return REPLACEMENT_NOT_MADE;
    const DWORD own = GetFileAttributesA(target);
    if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const DWORD length = GetFinalPathNameByHandleA(file, target_name, NAME_ROOM,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 || length >= static_cast<DWORD>(NAME_ROOM))
            return REPLACEMENT_NOT_REGULAR;
    } else {
        std::memcpy(target_name, target, std::strlen(target) + 1);
    }
    *attributes_out = information.dwFileAttributes &
                      (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    return REPLACEMENT_READY;
}

HANDLE create_temporary(DWORD attributes) {
    const unsigned long pid = GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; attempt++) {
        const int length =
            attempt == 0
                ? std::snprintf(temporary_name, sizeof temporary_name, "%s.%lu.tmp", target_name, pid)
                : std::snprintf(temporary_name, sizeof temporary_name, "%s.%lu-%d.tmp", target_name,
                                pid, attempt);
        if (length < 0 || length >= static_cast<int>(sizeof temporary_name))
            return INVALID_HANDLE_VALUE;
        const HANDLE file = CreateFileA(temporary_name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int replacement_begin(const char *target) {
    const std::size_t length = std::strlen(target);
    if (length == 0 || length >= sizeof target_name)
        return REPLACEMENT_NOT_MADE;
    if (names_folder(target, length))
        return REPLACEMENT_NOT_REGULAR;
    DWORD attributes = 0;
    // Opened to be looked at only (no access asked), a folder too.
    const HANDLE existing =
        CreateFileA(target, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const int seen = look_at_existing(target, existing, &attributes);
        CloseHandle(existing);
        if (seen != REPLACEMENT_READY)
            return seen;
    } else {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return REPLACEMENT_NOT_MADE;
        // A link to nothing is no regular file.
        const DWORD own = GetFileAttributesA(target);
        if (own != INVALID_FILE_ATTRIBUTES)
            return REPLACEMENT_NOT_REGULAR;
        std::memcpy(target_name, target, length + 1);
    }
    temporary_file = create_temporary(attributes);
    if (temporary_file == INVALID_HANDLE_VALUE)
        return REPLACEMENT_NOT_MADE;
    commit_claimed = 0;
    commit_done = 0;
    slot_bytes[0] = slot_bytes[1] = nullptr;
    slot_length[0] = slot_length[1] = 0;
    text_slot = 0;
    return REPLACEMENT_READY;
}

void replacement_text(const char *bytes, int length) {
    const LONG next = 1 - text_slot;
    slot_bytes[next] = bytes;
    slot_length[next] = length;
    InterlockedExchange(&text_slot, next);
}

void replacement_on_stop() {
    if (temporary_file == INVALID_HANDLE_VALUE || watching)
        return;
    watching = SetConsoleCtrlHandler(commit_on_stop, TRUE) != 0;
}

int replacement_commit() {
    if (temporary_file == INVALID_HANDLE_VALUE)
        return 0;
    if (InterlockedCompareExchange(&commit_claimed, 1, 0) != 0)
        return 0;  // a stop is writing it
    stop_watching();
    const int result = write_close_rename();
    InterlockedExchange(&commit_done, 1);
    return result;
}

void replacement_drop() {
    if (temporary_file == INVALID_HANDLE_VALUE)
        return;
    if (InterlockedCompareExchange(&commit_claimed, 1, 0) != 0)
        return;
    stop_watching();
    CloseHandle(temporary_file);
    temporary_file = INVALID_HANDLE_VALUE;
    DeleteFileA(temporary_name);
    InterlockedExchange(&commit_done, 1);
}
