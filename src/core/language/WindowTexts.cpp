#include "language/WindowTexts.h"

#include "language/texts/Languages.h"

namespace dozewarden {

namespace {

using enum PluralForm;

// The count's value without its sign, also for the smallest count.
std::uint64_t Magnitude(std::int64_t count) {
    return count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count)
                     : static_cast<std::uint64_t>(count);
}

bool Between(std::uint64_t value, std::uint64_t first, std::uint64_t last) {
    return value >= first && value <= last;
}

// One, few and the rest, as the Slavic languages that decline by the last digit count.
PluralForm SlavicForm(std::uint64_t n, PluralForm rest) {
    if (n % 10 == 1 && n % 100 != 11) return kOne;
    if (Between(n % 10, 2, 4) && !Between(n % 100, 12, 14)) return kFew;
    return rest;
}

}  // namespace

PluralForm PluralFormOf(PluralRule rule, std::int64_t count) {
    const std::uint64_t n = Magnitude(count);
    switch (rule) {
        case PluralRule::kNone:
            return kOther;
        case PluralRule::kOne:
            return n == 1 ? kOne : kOther;
        case PluralRule::kZeroOrOne:
            return n <= 1 ? kOne : kOther;
        case PluralRule::kCzech:
            return n == 1 ? kOne : Between(n, 2, 4) ? kFew : kOther;
        case PluralRule::kPolish:
            if (n == 1) return kOne;
            return Between(n % 10, 2, 4) && !Between(n % 100, 12, 14) ? kFew : kMany;
        case PluralRule::kEastSlavic:
            return SlavicForm(n, kMany);
        case PluralRule::kSouthSlavic:
            return SlavicForm(n, kOther);
        case PluralRule::kSlovenian:
            switch (n % 100) {
                case 1:
                    return kOne;
                case 2:
                    return kTwo;
                case 3:
                case 4:
                    return kFew;
                default:
                    return kOther;
            }
        case PluralRule::kLithuanian:
            if (Between(n % 100, 11, 19)) return kOther;
            return n % 10 == 1 ? kOne : n % 10 == 0 ? kOther : kFew;
        case PluralRule::kLatvian:
            if (n % 10 == 0 || Between(n % 100, 11, 19)) return kZero;
            return n % 10 == 1 ? kOne : kOther;
        case PluralRule::kRomanian:
            if (n == 1) return kOne;
            return n == 0 || Between(n % 100, 1, 19) ? kFew : kOther;
        case PluralRule::kArabic:
            if (n <= 2) return n == 0 ? kZero : n == 1 ? kOne : kTwo;
            if (Between(n % 100, 3, 10)) return kFew;
            if (Between(n % 100, 11, 99)) return kMany;
            return kOther;
        case PluralRule::kHebrew:
            return n == 1 ? kOne : n == 2 ? kTwo : kOther;
    }
    return kOther;
}

std::span<const PluralForm> PluralFormsOf(PluralRule rule) {
    static constexpr PluralForm kOtherOnly[] = {kOther};
    static constexpr PluralForm kOneOther[] = {kOne, kOther};
    static constexpr PluralForm kOneFewOther[] = {kOne, kFew, kOther};
    static constexpr PluralForm kOneFewMany[] = {kOne, kFew, kMany};
    static constexpr PluralForm kOneTwoFewOther[] = {kOne, kTwo, kFew, kOther};
    static constexpr PluralForm kZeroOneOther[] = {kZero, kOne, kOther};
    static constexpr PluralForm kAll[] = {kZero, kOne, kTwo, kFew, kMany, kOther};
    static constexpr PluralForm kOneTwoOther[] = {kOne, kTwo, kOther};
    switch (rule) {
        case PluralRule::kNone:
            return kOtherOnly;
        case PluralRule::kOne:
        case PluralRule::kZeroOrOne:
            return kOneOther;
        case PluralRule::kCzech:
        case PluralRule::kSouthSlavic:
        case PluralRule::kLithuanian:
        case PluralRule::kRomanian:
            return kOneFewOther;
        case PluralRule::kPolish:
        case PluralRule::kEastSlavic:
            return kOneFewMany;
        case PluralRule::kSlovenian:
            return kOneTwoFewOther;
        case PluralRule::kLatvian:
            return kZeroOneOther;
        case PluralRule::kArabic:
            return kAll;
        case PluralRule::kHebrew:
            return kOneTwoOther;
    }
    return kOtherOnly;
}

std::string_view CountText::Form(PluralForm form) const {
    switch (form) {
        case kZero:
            return zero;
        case kOne:
            return one;
        case kTwo:
            return two;
        case kFew:
            return few;
        case kMany:
            return many;
        case kOther:
        case PluralForm::kCount:
            break;
    }
    return other;
}

std::span<const WindowLanguage> WindowLanguages() {
    // Each language's table is constant-initialized in its own file, so copying them here
    // on the first call finds them complete.
    using namespace texts;
    static const std::array kLanguages = {
        kEnglish,   kGerman,     kFrench,     kSpanish,   kItalian,    kDutch,
        kPortugueseBrazil,       kPortuguesePortugal,     kPolish,     kSwedish,
        kCzech,     kRussian,    kGreek,      kTurkish,   kJapanese,   kChineseSimplified,
        kKorean,    kChineseTraditional,      kArabic,    kHebrew,     kUkrainian,
        kHungarian, kDanish,     kFinnish,    kNorwegian, kRomanian,   kSlovak,
        kSlovenian, kCroatian,   kSerbianLatin,           kBulgarian,  kEstonian,
        kLatvian,   kLithuanian, kThai,       kHindi,     kVietnamese, kIndonesian,
        kCatalan,
    };
    return kLanguages;
}

const WindowLanguage& EnglishTexts() { return WindowLanguages().front(); }

}  // namespace dozewarden
