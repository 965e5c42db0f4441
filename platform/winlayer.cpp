// winlayer.cpp: the operating-system services of the engine that every build
// shares: the tick counter, thread priority, the random generator and its
// seed, the settings file's lookups, the extra thread, the output lock and
// process exit. What differs between a system and the browser (standard
// input, where the settings file is, the tables' memory, how a line leaves
// and how the process ends) is in posixlayer.cpp or weblayer.cpp, of which
// the build takes one (platform/CMakeLists.txt).
#include "platform/winlayer.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/layer.h"
#include "platform/readline.h"

TM TmNow() {
    auto dur = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<TM>(std::chrono::duration_cast<std::chrono::milliseconds>(dur).count());
}

void VLowPriority() {
    // Remembered per thread: a second call must not lower the priority again.
    thread_local bool fLowered = false;
    if (fLowered)
        return;
    fLowered = true;
    // On Linux a thread id names one thread for getpriority/setpriority.
    const id_t tid = static_cast<id_t>(gettid());
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (nice == -1 && errno != 0)
        return;
    // A failure (already at the lowest priority) leaves the thread as it is.
    (void)setpriority(PRIO_PROCESS, tid, nice + 1);
}

// The generator's state is shared by both threads; each draw is one atomic
// step so that no two draws ever see the same state.
static std::atomic<std::uint32_t> uRandState{1};

int IRand() {
    std::uint32_t uOld = uRandState.load(std::memory_order_relaxed);
    std::uint32_t uNew;
    do {
        uNew = uOld * 214013u + 2531011u;
    } while (!uRandState.compare_exchange_weak(uOld, uNew, std::memory_order_relaxed));
    return static_cast<int>((uNew >> 16) & 0x7FFF);
}

void VSrand(std::uint32_t uSeed) { uRandState.store(uSeed, std::memory_order_relaxed); }

std::uint32_t USeedFromTime(int hour, int minute, int second, int millisecond) {
    return static_cast<std::uint32_t>(hour ^ minute ^ second ^ millisecond) & 0x7fff;
}

void VReseed() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tmUtc{};
    gmtime_r(&ts.tv_sec, &tmUtc);
    const int millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    VSrand(USeedFromTime(tmUtc.tm_hour, tmUtc.tm_min, tmUtc.tm_sec, millisecond));
}

// ---------------------------------------------------------------------------
// Reading lines

bool FReadLineFrom(std::FILE* pfile, char* szBuf, int cchBuf) {
    return FReadLineWith([pfile] { return std::getc(pfile); }, szBuf, cchBuf);
}

// ---------------------------------------------------------------------------
// Settings file

namespace {

constexpr int cchINILINE = 1024;
constexpr int cchVALUE = 512;  // a text value keeps at most 511 characters

bool FIniSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

// Cuts the blanks (and a carriage return from a file written on Windows)
// around sz; returns the first character kept.
char* SzTrim(char* sz) {
    while (FIniSpace(*sz))
        sz++;
    char* pchEnd = sz + std::strlen(sz);
    while (pchEnd > sz && FIniSpace(pchEnd[-1]))
        pchEnd--;
    *pchEnd = '\0';
    return sz;
}

// Looks szKey up in section "settings" of szFile and copies its value, without
// the blanks around it, into szValue (cchVALUE bytes). The first matching key
// of the section wins. Lines beginning with ';' or '#' are comments. Returns
// false when the file, the section or the key is missing.
bool FFindSetting(const char* szFile, const char* szKey, char* szValue) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> pfile(std::fopen(szFile, "r"), &std::fclose);
    if (!pfile)
        return false;
    char szLine[cchINILINE];
    bool fInSettings = false;
    while (FReadLineFrom(pfile.get(), szLine, cchINILINE)) {
        char* sz = SzTrim(szLine);
        if (*sz == '[') {
            char* pchClose = std::strchr(sz, ']');
            if (pchClose)
                *pchClose = '\0';
            fInSettings = FEqualNoCase(SzTrim(sz + 1), "settings");
            continue;
        }
        if (!fInSettings || *sz == ';' || *sz == '#')
            continue;
        char* pchEquals = std::strchr(sz, '=');
        if (!pchEquals)
            continue;
        *pchEquals = '\0';
        if (!FEqualNoCase(SzTrim(sz), szKey))
            continue;
        std::snprintf(szValue, cchVALUE, "%s", SzTrim(pchEquals + 1));
        return true;
    }
    return false;
}

}  // namespace

bool FEqualNoCase(const char* szA, const char* szB) {
    auto ChLower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    for (; *szA != '\0' && *szB != '\0'; szA++, szB++) {
        if (ChLower(*szA) != ChLower(*szB))
            return false;
    }
    return *szA == *szB;
}

// The leading integer of sz: an optional sign and the digits that follow,
// 0 without digits, held to the range of int.
int ILeadingInt(const char* sz) {
    bool fNegative = false;
    if (*sz == '+' || *sz == '-')
        fNegative = *sz++ == '-';
    long long ll = 0;
    for (; *sz >= '0' && *sz <= '9'; sz++) {
        ll = ll * 10 + (*sz - '0');
        if (ll > INT_MAX)
            ll = static_cast<long long>(INT_MAX) + 1;  // stays past the limit
    }
    if (fNegative)
        return ll > INT_MAX ? INT_MIN : static_cast<int>(-ll);
    return ll > INT_MAX ? INT_MAX : static_cast<int>(ll);
}

int IGetProfileIntFile(const char* szFile, const char* szKey, int iDefault) {
    char szValue[cchVALUE];
    if (!FFindSetting(szFile, szKey, szValue))
        return iDefault;
    return ILeadingInt(szValue);
}

void VGetProfileSzFile(const char* szFile, const char* szKey, const char* szDefault,
                       char* szOut, int cchOut) {
    if (cchOut <= 0)
        return;
    char szValue[cchVALUE];
    const char* szSrc = FFindSetting(szFile, szKey, szValue) ? szValue : (szDefault ? szDefault : "");
    const int cchMax = cchOut < cchVALUE ? cchOut : cchVALUE;
    std::snprintf(szOut, static_cast<std::size_t>(cchMax), "%s", szSrc);
}

int IGetProfileInt(const char* szKey, int iDefault) {
    char szIni[512];
    VGetIniFile(szIni, sizeof szIni);
    return IGetProfileIntFile(szIni, szKey, iDefault);
}

void VGetProfileSz(const char* szKey, const char* szDefault, char* szOut, int cchOut) {
    char szIni[512];
    VGetIniFile(szIni, sizeof szIni);
    VGetProfileSzFile(szIni, szKey, szDefault, szOut, cchOut);
}

// ---------------------------------------------------------------------------
// The size of the large tables

std::uint32_t CentryOfBudget(std::int32_t cbMax, std::uint64_t cbEntry, std::uint32_t centryMax,
                             bool* pfCut) {
    const std::uint64_t cbBudget = static_cast<std::uint64_t>(cbMax < 0 ? 0 : cbMax);
    std::uint32_t centry = 1;
    while (centry < centryMax && 2 * cbEntry * centry <= cbBudget)
        centry *= 2;
    *pfCut = 2 * cbEntry * centry <= cbBudget;
    return centry;
}

// ---------------------------------------------------------------------------
// Thread, output, exit

bool FStartThread(void (*pfn)(void*), void* pv) {
    try {
        std::thread(pfn, pv).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// The output lock is never destroyed: the engine thread may write while the
// process ends.
static std::mutex& MtxOut() {
    static std::mutex* pmtx = new std::mutex;
    return *pmtx;
}

void VWriteStdout(const char* sz, int cch) {
    if (cch <= 0)
        return;
    std::lock_guard lk(MtxOut());
    VPutLineLocked(sz, cch);
}

void VInitProcess() {
    signal(SIGPIPE, SIG_IGN);
    signal(SIGINT, SIG_IGN);
}

void VExitProcess(int iStatus) {
    MtxOut().lock();  // held to the end: no line of the other thread is cut
    std::fflush(stdout);
    VEndProcessNow(iStatus);
}
