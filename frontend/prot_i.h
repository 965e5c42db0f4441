// prot_i.h: the senders that give recurring protocol lines their form, the
// banner and the feature negotiation of protover 2.
#pragma once

// "# %s" with the formatted text (at most 255 characters, cut beyond).
__attribute__((format(printf, 1, 2))) void VPrSendComment(const char* szFmt, ...);
void VPrSendResult(const char* szResult, const char* szReason);  // reason may be null
void VPrSendHint(const char* szMove);
void VPrOfferDraw();
char* VPrMyName(char* szBuf, int cchBuf);
void VPrBanner();

// Writes the feature lines of protover 2: "done=0" first, then calls
// pfnAfterFirst (which starts the engine when it is not running; its start-up
// work runs while the GUI waits for done=1), then the other features, the
// engine name and "done=1". Returns 0 without writing more when pfnAfterFirst
// fails, else 1.
int FPrSendFeatures(int (*pfnAfterFirst)());

inline constexpr char szENGINE_NAME[] = "Tolvex, Release 02 QX";
