#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ApiPatch.h"
#include "ScratchKey.h"
#include "common/WideText.h"
#include "common/RegistryReader.h"
#include "settings/RegistryData.h"
#include "settings/StoredSettings.h"

namespace dozewarden::win32 {
namespace {

const std::string kSubkey = testing::ScratchRoot() + "\\Reader";

class RegistryReaderTest : public ::testing::Test {
protected:
    testing::ScratchKey key_{ToWide(kSubkey)};

    std::string Read(const char* name) {
        return ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, name).text;
    }
};

TEST_F(RegistryReaderTest, ReadsTextAndNumbersAndRefusesOtherTypes) {
    key_.SetText(L"Text", L"600");
    key_.SetNumber(L"Number", 300);
    key_.SetNumber(L"Large", 0x12345678);
    key_.SetText(L"Expandable", L"%TEMP%", REG_EXPAND_SZ);
    const std::uint8_t bytes[] = {'6', 0, '0', 0, 0, 0};
    key_.SetRaw(L"Binary", REG_BINARY, bytes, sizeof(bytes));
    key_.SetRaw(L"Empty", REG_SZ, nullptr, 0);
    key_.SetText(L"Unicode", L"\u00dcbung \u65e5\u672c \U0001F600");

    EXPECT_EQ(Read("Text"), "600");
    EXPECT_EQ(Read("Number"), "&h00012C");
    EXPECT_EQ(Read("Large"), "&h12345678");
    EXPECT_EQ(Read("Expandable"), "");
    EXPECT_EQ(Read("Binary"), "");
    EXPECT_EQ(Read("Empty"), "");
    EXPECT_EQ(Read("Unicode"), "\xC3\x9C" "bung \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(Read("Missing"), "");
}

TEST_F(RegistryReaderTest, TakesTextsUpToTheLimitIncludingTheTerminatingNul) {
    key_.SetText(L"JustUnder", std::wstring(1023, L'x'));
    key_.SetText(L"JustOver", std::wstring(1024, L'x'));
    // Texts stored without their terminating NUL are read in full.
    const std::wstring unterminated = L"yes";
    key_.SetRaw(L"Unterminated", REG_SZ, unterminated.data(), unterminated.size() * 2);

    EXPECT_EQ(Read("JustUnder"), std::string(1023, 'x'));
    EXPECT_EQ(Read("JustOver"), "");
    EXPECT_EQ(Read("Unterminated"), "yes");
}

TEST_F(RegistryReaderTest, ReadsListsAsTheTemplateWritesThemAndRefusesOtherTypes) {
    const auto list = [&](const char* name) {
        return ReadRegistryList(HKEY_CURRENT_USER, kSubkey, name).entries;
    };
    using Entries = std::vector<std::string>;
    // REG_MULTI_SZ: each string ends in a NUL, the list in an empty one.
    constexpr wchar_t kGroups[] = L"S-1-5-32-545\0 LAB\\Lab staff \0";  // and the literal's NUL
    const std::wstring groups(kGroups, std::size(kGroups));
    key_.SetRaw(L"Groups", REG_MULTI_SZ, groups.data(), groups.size() * sizeof(wchar_t));
    constexpr wchar_t kGaps[] = L"a.exe\0\0b.exe\0";
    const std::wstring gaps(kGaps, std::size(kGaps));
    key_.SetRaw(L"Gaps", REG_MULTI_SZ, gaps.data(), gaps.size() * sizeof(wchar_t));
    key_.SetText(L"One", L" render.exe ");
    key_.SetNumber(L"Number", 5);
    key_.SetText(L"Expandable", L"%TEMP%", REG_EXPAND_SZ);
    // Lists up to the limit (NULs included) are read; longer ones are not set.
    std::wstring many;
    while (many.size() + 12 < kRegistryListLimitUnits) many += std::wstring(10, L'x') + L'\0';
    many += L'\0';
    key_.SetRaw(L"Many", REG_MULTI_SZ, many.data(), many.size() * sizeof(wchar_t));
    std::wstring tooMany = std::wstring(kRegistryListLimitUnits, L'y') + L'\0' + L'\0';
    key_.SetRaw(L"TooMany", REG_MULTI_SZ, tooMany.data(), tooMany.size() * sizeof(wchar_t));

    EXPECT_EQ(list("Groups"), (Entries{"S-1-5-32-545", "LAB\\Lab staff"}));
    EXPECT_EQ(list("Gaps"), (Entries{"a.exe"}));
    EXPECT_EQ(list("One"), (Entries{"render.exe"}));
    EXPECT_EQ(list("Number"), Entries{});
    EXPECT_EQ(list("Expandable"), Entries{});
    EXPECT_EQ(list("Many").size(), (kRegistryListLimitUnits - 1) / 11);
    EXPECT_EQ(list("TooMany"), Entries{});
    EXPECT_EQ(list("Missing"), Entries{});
    // A text value is read as a text still, and a list as no text.
    EXPECT_EQ(Read("One"), " render.exe ");
    EXPECT_EQ(Read("Groups"), "");

    // What kept a value from being read is said: a list too long (a megabyte of names
    // included, which is never read whole), a value of another type.
    std::wstring megabyte;
    for (int i = 0; megabyte.size() < 512 * 1024; ++i) {
        megabyte += L"LAB\\Group " + std::to_wstring(i) + L'\0';
    }
    megabyte += L'\0';
    key_.SetRaw(L"Megabyte", REG_MULTI_SZ, megabyte.data(), megabyte.size() * sizeof(wchar_t));
    struct Fault {
        const char* name;
        StoredFault fault;
        std::uint32_t type;
    };
    const Fault faults[] = {
        {"Groups", StoredFault::kNone, 0},           {"One", StoredFault::kNone, 0},
        {"Missing", StoredFault::kNone, 0},          {"Many", StoredFault::kNone, 0},
        {"TooMany", StoredFault::kTooLong, 0},       {"Megabyte", StoredFault::kTooLong, 0},
        {"Number", StoredFault::kWrongType, REG_DWORD},
        {"Expandable", StoredFault::kWrongType, REG_EXPAND_SZ},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const RegistryListRead read = ReadRegistryList(HKEY_CURRENT_USER, kSubkey, fault.name);
        EXPECT_EQ(read.fault, fault.fault);
        EXPECT_EQ(read.type, fault.type);
    }
    const RegistryRead number = ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, "Number");
    EXPECT_EQ(number.fault, StoredFault::kNone);
    const RegistryRead listAsText = ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, "Groups");
    EXPECT_EQ(listAsText.fault, StoredFault::kWrongType);
    EXPECT_EQ(listAsText.type, static_cast<std::uint32_t>(REG_MULTI_SZ));
    EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, "Megabyte").fault,
              StoredFault::kTooLong);
}

TEST(RegistryReader, MissingKeyReadsAsEmpty) {
    const RegistryRead read =
        ReadRegistryValue(HKEY_CURRENT_USER, "Software\\DozewardenTests\\NoSuchKey", "A");
    EXPECT_EQ(read.text, "");
    EXPECT_FALSE(read.keyFailure);
}

TEST(RegistrySettingsReader, StoredValuesOverrideTheSettings) {
    testing::ScratchKey key{ToWide(testing::ScratchRoot() + "\\Settings")};
    key.SetNumber(L"IDLESECONDS", 600);
    key.SetText(L"TimeOutAction", L"lock");
    key.SetText(L"TopLineBackColor", L"ff0000");
    key.SetText(L"TimeOutWarningMessage", L"Bitte bewegen Sie die Maus \u2014 danke");

    Settings settings;
    settings.TimeoutSeconds = 60;
    RegistrySettingsReader reader(HKEY_CURRENT_USER, testing::ScratchRoot() + "\\Settings");
    ApplyStoredSettings(reader, settings);

    EXPECT_EQ(settings.TimeoutSeconds, 600);
    EXPECT_EQ(settings.TimeoutAction, "lock");
    EXPECT_EQ(settings.TopLineBackColor, "&H0000FF");
    EXPECT_EQ(settings.WarningMessage, "Bitte bewegen Sie die Maus \xE2\x80\x94 danke");
}

TEST_F(RegistryReaderTest, AKeyThatCannotBeReadIsReportedAndAFailedQueryIsNotSet) {
    key_.SetText(L"Text", L"600");
    const testing::ApiPatch restore;

    // Too long for the buffer, or refused: the value counts as not set, the key is fine.
    for (const LSTATUS status : {LSTATUS{ERROR_MORE_DATA}, LSTATUS{ERROR_ACCESS_DENIED}}) {
        static LSTATUS queryStatus;
        queryStatus = status;
        Api().RegQueryValueExW = [](HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) -> LSTATUS {
            return queryStatus;
        };
        const RegistryRead read = ReadRegistryValue(HKEY_CURRENT_USER, kSubkey, "Text");
        EXPECT_EQ(read.text, "");
        EXPECT_FALSE(read.keyFailure);
    }

    Api().RegOpenKeyExW = [](HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) -> LSTATUS {
        return ERROR_ACCESS_DENIED;
    };
    RegistrySettingsReader reader(HKEY_CURRENT_USER, kSubkey);
    Settings settings;
    ApplyStoredSettings(reader, settings);
    EXPECT_EQ(settings, Settings{});
    ASSERT_TRUE(reader.KeyFailure());
    EXPECT_EQ(reader.KeyFailure()->call, "RegOpenKeyExW");
    EXPECT_EQ(reader.KeyFailure()->error, 5u);
    EXPECT_FALSE(reader.KeyFailure()->message.empty());
}

}  // namespace
}  // namespace dozewarden::win32
