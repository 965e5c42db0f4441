// posixlayer.cpp: the services of a POSIX system (Linux) that the browser
// build gives in its own way (weblayer.cpp): standard input, the settings
// file beside the executable, the memory of the large tables, the console
// line and the end of the process.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/layer.h"
#include "platform/winlayer.h"

bool FReadStdinLine(char* szBuf, int cchBuf) { return FReadLineFrom(stdin, szBuf, cchBuf); }

// ---------------------------------------------------------------------------
// Settings file

void VGetIniFile(char* szPath, int cchPath) {
    if (cchPath <= 0)
        return;
    constexpr char szININAME[] = "tolvex.ini";
    char szExe[4096];
    const ssize_t cch = readlink("/proc/self/exe", szExe, sizeof szExe - 1);
    if (cch <= 0 || cch >= static_cast<ssize_t>(sizeof szExe - 1)) {
        // The executable cannot be located: look in the current directory.
        std::snprintf(szPath, static_cast<std::size_t>(cchPath), "%s", szININAME);
        return;
    }
    szExe[cch] = '\0';
    char* pchSlash = std::strrchr(szExe, '/');
    if (!pchSlash) {
        std::snprintf(szPath, static_cast<std::size_t>(cchPath), "%s", szININAME);
        return;
    }
    pchSlash[1] = '\0';
    const int cchOut = std::snprintf(szPath, static_cast<std::size_t>(cchPath), "%s%s", szExe, szININAME);
    if (cchOut < 0 || cchOut >= cchPath)
        szPath[0] = '\0';  // a cut path would name another file: find nothing
}

// ---------------------------------------------------------------------------
// Memory of the large tables

void* PvAllocZeroed(std::size_t cb, bool fRandomAccess) {
    void* pv = mmap(nullptr, cb, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pv == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no large pages the table works as it is.
    if (fRandomAccess)
        madvise(pv, cb, MADV_HUGEPAGE);
#endif
    return pv;
}

void VFreeZeroed(void* pv, std::size_t cb) {
    if (pv != nullptr)
        munmap(pv, cb);
}

void VZeroAgain(void* pv, std::size_t cb) {
    if (pv == nullptr)
        return;
    // A private anonymous mapping reads as zeros again once its pages have
    // been given back; should the system refuse, the block is cleared here.
    if (madvise(pv, cb, MADV_DONTNEED) != 0)
        std::memset(pv, 0, cb);
}

// ---------------------------------------------------------------------------
// Output and exit

void VPutLineLocked(const char* sz, int cch) {
    std::fwrite(sz, 1, static_cast<std::size_t>(cch), stdout);
    std::fflush(stdout);
}

void VEndProcessNow(int iStatus) { std::_Exit(iStatus); }
