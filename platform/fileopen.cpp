// fileopen.cpp: opening a data file that must be a regular file (POSIX; the
// browser build's file system offers the same calls).
#include "platform/fileopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* PfileOpenRegular(const char* szFile, bool* pfNotRegular) {
    *pfNotRegular = false;
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever if
    // none comes; a terminal does not become the controlling one.
    const int fd = open(szFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    const bool fStat = fstat(fd, &st) == 0;
    if (!fStat || !S_ISREG(st.st_mode)) {
        *pfNotRegular = fStat;
        close(fd);
        return nullptr;
    }
    // A regular file never blocks; the flag goes all the same, so that the
    // stream reads as any other.
    const int fl = fcntl(fd, F_GETFL);
    if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* pfile = fdopen(fd, "r");
    if (pfile == nullptr)
        close(fd);
    return pfile;
}
