// Console tool of the installer tests: prints a file's version from its VERSIONINFO
// resource, the fixed part as "major.minor.build.revision" and then the ProductVersion
// text of the U.S. English, Unicode block, on one line.
//   file_version.exe FILE
// Exit code: 0, or 2 when the file has no version information or on misuse.
#include <cstdio>
#include <vector>

#include "common/WideText.h"
#include "common/WindowsApi.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: file_version.exe FILE\n", stderr);
        return 2;
    }
    DWORD unused = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(argv[1], &unused);
    std::vector<unsigned char> data(size);
    if (size == 0 || !::GetFileVersionInfoW(argv[1], 0, size, data.data())) {
        std::fprintf(stderr, "no version information: error %lu\n", ::GetLastError());
        return 2;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    wchar_t* productVersion = nullptr;
    UINT productVersionSize = 0;
    if (!::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO) ||
        !::VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                          reinterpret_cast<void**>(&productVersion), &productVersionSize)) {
        std::fputs("incomplete version information\n", stderr);
        return 2;
    }
    std::printf("%u.%u.%u.%u %s\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)},
                dozewarden::win32::FromWide(productVersion).c_str());
    return 0;
}
