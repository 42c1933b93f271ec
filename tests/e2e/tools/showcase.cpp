// Shows the warning in every language the window speaks, one after the other, each at
// the DPIs given, and saves each as a bitmap of the screen where it stood:
//   showcase.exe FOLDER DPI...
// writes FOLDER\warning-TAG-DPI.bmp for every language, and for two texts an
// administrator may type: Arabic in an English window ("ar-typed") and Hebrew in a window
// read from the right ("he-typed"). Prints each file's name as it is written.
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "common/WideText.h"
#include "common/WindowsApi.h"
#include "language/ShownTexts.h"
#include "language/TextScript.h"
#include "language/WindowTexts.h"
#include "window/WarningPanel.h"

namespace {

using namespace dozewarden;
using namespace dozewarden::win32;

void Pump(DWORD milliseconds) {
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < end) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    }
}

// The screen under rect as a 24-bit bottom-up BMP file.
bool SaveScreen(const PixelRect& rect, const std::wstring& path) {
    const int width = rect.Width();
    const int height = rect.Height();
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap && bits) {
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
        const DWORD size = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + size;
        if (FILE* out = _wfopen(path.c_str(), L"wb")) {
            saved = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                    std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                    std::fwrite(bits, 1, size, out) == size;
            saved = std::fclose(out) == 0 && saved;
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return saved;
}

struct Case {
    std::string tag;
    const WindowLanguage* language;
    std::string caption;  // typed by an administrator, or empty for the language's own
    std::string message;
    bool rightToLeft;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: showcase FOLDER DPI...\n");
        return 2;
    }
    const std::wstring folder = argv[1];
    std::vector<Case> cases;
    for (const WindowLanguage& language : WindowLanguages()) {
        cases.push_back(
            {std::string(language.tag), &language, "", "", IsRightToLeft(language.tag)});
    }
    cases.push_back({"ar-typed", &EnglishTexts(), "تحذير: سيتم قفل الجهاز",
                     "احفظ عملك الآن. سيتم قفل هذا الحاسوب بعد 5 دقائق من عدم الاستخدام.", false});
    cases.push_back({"he-typed", &EnglishTexts(), "אזהרה: המחשב יינעל",
                     "שמרו את העבודה שלכם עכשיו. המחשב PC-7 יינעל אחרי 5 דקות ללא שימוש.", true});
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    for (int i = 2; i < argc; ++i) {
        const int dpi = static_cast<int>(std::wcstol(argv[i], nullptr, 10));
        const WarningGeometry geometry =
            WarningGeometryFor({.workArea = {0, 0, 1280, 800}, .dpi = dpi});
        for (const Case& shown : cases) {
            Settings settings;
            SettingsSources sources;
            if (!shown.caption.empty()) {
                settings.WarningCaption = shown.caption;
                settings.WarningMessage = shown.message;
                sources.WarningCaption = SettingSource::kRegistry;
                sources.WarningMessage = SettingSource::kRegistry;
            }
            ShownTexts texts(*shown.language);
            texts.Apply(settings, sources);
            WarningPanel panel(instance, geometry);
            if (!panel.Loaded()) return 1;
            panel.SetRightToLeft(shown.rightToLeft);
            panel.SetColours(ColoursFromSettings(settings));
            panel.SetText(WarningLine::top, texts.Caption());
            panel.SetText(WarningLine::body, texts.Message());
            panel.SetText(WarningLine::bottom, texts.SecondsRemaining(21, "PC-7"));
            panel.Show();
            panel.MakeTopMost();
            Pump(400);
            const std::wstring path =
                folder + L"\\warning-" + ToWide(shown.tag) + L"-" + std::to_wstring(dpi) + L".bmp";
            if (!SaveScreen(geometry.window, path)) return 1;
            std::wprintf(L"%ls\n", path.c_str());
            std::fflush(stdout);
            panel.Hide();
        }
    }
    return 0;
}
