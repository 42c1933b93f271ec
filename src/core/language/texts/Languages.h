#pragma once

#include "language/WindowTexts.h"

// The window's texts, one table a language, each in its own file and constant-initialized
// there. Each is written as that language's Windows words its own power and account
// items: locking, signing out, disconnecting, restarting and shutting down each have a
// word of their own, and no two actions share one.
namespace dozewarden::texts {

extern const WindowLanguage kEnglish;
extern const WindowLanguage kGerman;
extern const WindowLanguage kFrench;
extern const WindowLanguage kSpanish;
extern const WindowLanguage kItalian;
extern const WindowLanguage kDutch;
extern const WindowLanguage kPortugueseBrazil;
extern const WindowLanguage kPortuguesePortugal;
extern const WindowLanguage kPolish;
extern const WindowLanguage kSwedish;
extern const WindowLanguage kCzech;
extern const WindowLanguage kRussian;
extern const WindowLanguage kGreek;
extern const WindowLanguage kTurkish;
extern const WindowLanguage kJapanese;
extern const WindowLanguage kChineseSimplified;
extern const WindowLanguage kKorean;
extern const WindowLanguage kChineseTraditional;
extern const WindowLanguage kArabic;
extern const WindowLanguage kHebrew;
extern const WindowLanguage kUkrainian;
extern const WindowLanguage kHungarian;
extern const WindowLanguage kDanish;
extern const WindowLanguage kFinnish;
extern const WindowLanguage kNorwegian;
extern const WindowLanguage kRomanian;
extern const WindowLanguage kSlovak;
extern const WindowLanguage kSlovenian;
extern const WindowLanguage kCroatian;
extern const WindowLanguage kSerbianLatin;
extern const WindowLanguage kBulgarian;
extern const WindowLanguage kEstonian;
extern const WindowLanguage kLatvian;
extern const WindowLanguage kLithuanian;
extern const WindowLanguage kThai;
extern const WindowLanguage kHindi;
extern const WindowLanguage kVietnamese;
extern const WindowLanguage kIndonesian;
extern const WindowLanguage kCatalan;

}  // namespace dozewarden::texts
