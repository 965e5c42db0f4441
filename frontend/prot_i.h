// prot_i.h: the senders that give recurring protocol lines their form.
#pragma once

__attribute__((format(printf, 1, 2))) void VPrSendComment(const char* szFmt, ...);
void VPrSendResult(const char* szResult, const char* szReason);  // reason may be null
void VPrSendHint(const char* szMove);
void VPrOfferDraw();
char* VPrMyName(char* szBuf, int cchBuf);
void VPrBanner();
// The feature negotiation of protover 2 is run by the front end.

inline constexpr char szENGINE_NAME[] = "Tolvex, Release 02 QX";
