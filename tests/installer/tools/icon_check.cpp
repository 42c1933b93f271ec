// Console tool of the installer tests: prints the images of a file's first icon group, the
// icon Explorer shows for it, as "WIDTHxHEIGHTxBITS" words on one line, after checking that
// Windows can make an icon of each. The file is an exe (its RT_GROUP_ICON resources) or,
// with --ico, an .ico file.
//   icon_check.exe FILE | icon_check.exe --ico FILE
// Exit code: 0, 1 when the file has no icon or an image is unusable, 2 on misuse.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"
#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace {

inline void ReleaseModule(HMODULE module) { ::FreeLibrary(module); }
using UniqueModule = dozewarden::win32::UniqueHandle<HMODULE, ReleaseModule>;
inline void DestroyIconHandle(HICON icon) { ::DestroyIcon(icon); }
using UniqueIcon = dozewarden::win32::UniqueHandle<HICON, DestroyIconHandle>;

// One image of an icon: its size and colour depth from the directory entry, and its data.
struct Image {
    unsigned width;
    unsigned height;
    unsigned bits;
    std::vector<std::uint8_t> data;
};

unsigned Word(const std::uint8_t* at) { return static_cast<unsigned>(at[0] | (at[1] << 8)); }
std::uint32_t DoubleWord(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(Word(at)) | (static_cast<std::uint32_t>(Word(at + 2)) << 16);
}

// A width or height byte of 0 stands for 256.
unsigned Side(std::uint8_t byte) { return byte == 0 ? 256u : byte; }

WINBOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<LPWSTR*>(found) =
        IS_INTRESOURCE(name) ? name : nullptr;  // the program's icon has a number
    return FALSE;
}

// The images of the exe's first icon group; empty when there is none.
std::vector<Image> ExeImages(const wchar_t* file) {
    const UniqueModule module(
        ::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module) return {};
    LPWSTR first = nullptr;
    ::EnumResourceNamesW(module.Get(), RT_GROUP_ICON, TakeFirstName,
                         reinterpret_cast<LONG_PTR>(&first));
    if (!first) return {};
    const HRSRC group = ::FindResourceW(module.Get(), first, RT_GROUP_ICON);
    const HGLOBAL loaded = group ? ::LoadResource(module.Get(), group) : nullptr;
    const auto* directory =
        static_cast<const std::uint8_t*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!directory || ::SizeofResource(module.Get(), group) < 6) return {};
    const unsigned count = Word(directory + 4);
    if (::SizeofResource(module.Get(), group) < 6 + 14 * count) return {};

    std::vector<Image> images;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* entry = directory + 6 + 14 * i;
        const HRSRC image =
            ::FindResourceW(module.Get(), MAKEINTRESOURCEW(Word(entry + 12)), RT_ICON);
        const HGLOBAL imageLoaded = image ? ::LoadResource(module.Get(), image) : nullptr;
        const auto* bytes =
            static_cast<const std::uint8_t*>(imageLoaded ? ::LockResource(imageLoaded) : nullptr);
        if (!bytes) return {};
        images.push_back(
            {Side(entry[0]), Side(entry[1]), Word(entry + 6),
             std::vector<std::uint8_t>(bytes, bytes + ::SizeofResource(module.Get(), image))});
    }
    return images;
}

// The images of an .ico file; empty when it is none.
std::vector<Image> IcoImages(const wchar_t* file) {
    std::ifstream in(dozewarden::win32::FromWide(file), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (bytes.size() < 6 || Word(bytes.data()) != 0 || Word(bytes.data() + 2) != 1) return {};
    const unsigned count = Word(bytes.data() + 4);
    std::vector<Image> images;
    for (unsigned i = 0; i < count; ++i) {
        if (bytes.size() < 6 + 16 * (i + 1)) return {};
        const std::uint8_t* entry = bytes.data() + 6 + 16 * i;
        const std::uint32_t size = DoubleWord(entry + 8);
        const std::uint32_t offset = DoubleWord(entry + 12);
        if (offset > bytes.size() || size > bytes.size() - offset) return {};
        images.push_back(
            {Side(entry[0]), Side(entry[1]), Word(entry + 6),
             std::vector<std::uint8_t>(bytes.begin() + offset, bytes.begin() + offset + size)});
    }
    return images;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool ico = argc == 3 && std::wcscmp(argv[1], L"--ico") == 0;
    if (argc != 2 && !ico) {
        std::fputs("usage: icon_check.exe FILE | icon_check.exe --ico FILE\n", stderr);
        return 2;
    }
    const std::vector<Image> images = ico ? IcoImages(argv[2]) : ExeImages(argv[1]);
    if (images.empty()) {
        std::fputs("no icon\n", stderr);
        return 1;
    }
    std::string line;
    for (const Image& image : images) {
        std::vector<std::uint8_t> data = image.data;
        const UniqueIcon icon(::CreateIconFromResourceEx(
            data.data(), static_cast<DWORD>(data.size()), TRUE, 0x00030000,
            static_cast<int>(image.width), static_cast<int>(image.height), LR_DEFAULTCOLOR));
        if (!icon) {
            std::fprintf(stderr, "the %ux%u image is unusable: error %lu\n", image.width,
                         image.height, ::GetLastError());
            return 1;
        }
        if (!line.empty()) line += ' ';
        line += std::to_string(image.width) + "x" + std::to_string(image.height) + "x" +
                std::to_string(image.bits);
    }
    std::printf("%s\n", line.c_str());
    return 0;
}
