#pragma once

// The few POSIX names the suite's file code uses that MinGW's C library lacks, in their Windows
// form. Included after <fcntl.h>, <sys/stat.h> and <unistd.h>; on other systems it adds nothing.
#ifdef _WIN32

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// A handle of the C library is not inherited unless asked for; every open of ours asks for
// O_CLOEXEC, so that flag also asks for the binary mode that POSIX files always have.
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif
// Windows has no FIFOs, terminals or symbolic links among the suite's files.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NOFOLLOW
#define O_NOFOLLOW 0
#endif
// A folder cannot be opened as a file on Windows: the open fails, and what needs the folder's
// descriptor (syncing a rename into it) is skipped, as Windows' own renames are written through.
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(m) false
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) false
#endif
#ifndef S_ISBLK
#define S_ISBLK(m) false
#endif

// Windows files carry no POSIX rights beyond read-only, which a new file does not get.
inline int fchmod(int, int) {
    return 0;
}

inline int fsync(int fd) {
    return _commit(fd);
}

// flock's advisory lock as a lock of the file's first byte: Windows locks belong to the handle,
// as flock's to the open file, and go with its close.
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
#define LOCK_UN 8
#ifndef EWOULDBLOCK
#define EWOULDBLOCK EAGAIN
#endif
// Defined in filereplace.cpp, beside the other calls of Windows' own interface.
int flock(int fd, int operation);

#endif
