#include <gtest/gtest.h>

#include <string>

#include "ApiPatch.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "startup/ComputerName.h"

namespace dozewarden::win32 {
namespace {

TEST(ComputerName, IsTheNameWindowsReports) {
    wchar_t expected[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(::GetComputerNameW(expected, &size));
    EXPECT_EQ(GetLocalComputerName(), FromWide(expected));
    EXPECT_FALSE(GetLocalComputerName().empty());
}

TEST(ComputerName, AFailedQueryThrowsItsErrorCode) {
    const testing::ApiPatch restore;
    Api().GetComputerNameW = [](LPWSTR, LPDWORD) -> BOOL {
        ::SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    };
    try {
        GetLocalComputerName();
        ADD_FAILURE() << "no error";
    } catch (const SystemCallError& error) {
        EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(ERROR_BUFFER_OVERFLOW));
    }
}

TEST(WideText, KeepsTextOutsideTheBasicPlane) {
    const std::string text = "\xC3\x9C \xF0\x9F\x98\x80";  // "Ü 😀"
    const std::wstring wide = ToWide(text);
    EXPECT_EQ(wide, L"\u00dc \U0001F600");
    EXPECT_EQ(wide.size(), 4u);
    EXPECT_EQ(FromWide(wide), text);
}

}  // namespace
}  // namespace dozewarden::win32
