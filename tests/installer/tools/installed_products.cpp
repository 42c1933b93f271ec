// Console tool of the installer tests: lists the installed products that carry an upgrade
// code, one "ProductCode Version" line each, as Windows Installer knows them.
//   installed_products.exe {UPGRADE-CODE}
// Exit code: 0 (also when there is none), 2 on misuse or when the list cannot be read.
#include <array>
#include <cstdio>

#include "common/WideText.h"
#include "common/WindowsApi.h"

// After <windows.h>, which it relies on.
#include <msi.h>

namespace {

// A product's installed version; "?" when it cannot be read.
std::wstring ProductVersion(const wchar_t* productCode) {
    std::array<wchar_t, 64> version{};
    DWORD size = static_cast<DWORD>(version.size());
    if (::MsiGetProductInfoW(productCode, INSTALLPROPERTY_VERSIONSTRING, version.data(), &size) !=
        ERROR_SUCCESS) {
        return L"?";
    }
    return std::wstring(version.data(), size);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: installed_products.exe {UPGRADE-CODE}\n", stderr);
        return 2;
    }
    for (DWORD index = 0;; ++index) {
        // A product code is a GUID in braces: 38 characters and the NUL.
        std::array<wchar_t, 39> productCode{};
        const UINT result = ::MsiEnumRelatedProductsW(argv[1], 0, index, productCode.data());
        if (result == ERROR_NO_MORE_ITEMS) {
            return 0;
        }
        if (result != ERROR_SUCCESS) {
            std::fprintf(stderr, "MsiEnumRelatedProductsW failed: error %u\n", result);
            return 2;
        }
        std::printf("%s %s\n", dozewarden::win32::FromWide(productCode.data()).c_str(),
                    dozewarden::win32::FromWide(ProductVersion(productCode.data())).c_str());
    }
}
