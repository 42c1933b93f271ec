// Console tool of the installer tests: lists the installed products that carry an upgrade
// code, one "ProductCode Version ProductIcon" line each, as Windows Installer knows them
// (the icon is the path of the product's icon file, "-" when it has none).
//   installed_products.exe {UPGRADE-CODE}
// Exit code: 0 (also when there is none), 2 on misuse or when the list cannot be read.
#include <array>
#include <cstdio>

#include "common/WideText.h"
#include "common/WindowsApi.h"

// After <windows.h>, which it relies on.
#include <msi.h>

namespace {

// One property of an installed product; otherwise when it cannot be read or is empty.
std::wstring ProductInfo(const wchar_t* productCode, const wchar_t* property,
                         const wchar_t* otherwise) {
    std::array<wchar_t, MAX_PATH> value{};
    DWORD size = static_cast<DWORD>(value.size());
    if (::MsiGetProductInfoW(productCode, property, value.data(), &size) != ERROR_SUCCESS ||
        size == 0) {
        return otherwise;
    }
    return std::wstring(value.data(), size);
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
        using dozewarden::win32::FromWide;
        const wchar_t* code = productCode.data();
        std::printf("%s %s %s\n", FromWide(code).c_str(),
                    FromWide(ProductInfo(code, INSTALLPROPERTY_VERSIONSTRING, L"?")).c_str(),
                    FromWide(ProductInfo(code, INSTALLPROPERTY_PRODUCTICON, L"-")).c_str());
    }
}
