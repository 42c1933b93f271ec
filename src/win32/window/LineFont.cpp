#include "window/LineFont.h"

#include <vector>

#include "common/Api.h"
#include "common/WideText.h"
#include "language/TextScript.h"
#include "window/LineFit.h"

namespace dozewarden::win32 {
namespace {

constexpr wchar_t kClassicFace[] = L"MS Sans Serif";
constexpr int kProbeHeight = 24;

void DeleteDc(HDC dc) { ::DeleteDC(dc); }
using UniqueDc = UniqueHandle<HDC, DeleteDc>;

// A font selected into a DC for as long as this lives.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ font) : dc_(dc), old_(font ? ::SelectObject(dc, font) : nullptr) {}
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() {
        if (old_) ::SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A memory DC like the screen's: text measures there as it draws on the screen.
UniqueDc MeasuringDc() { return UniqueDc(::CreateCompatibleDC(nullptr)); }

// True when the face as the system realises it has a glyph for every character.
bool HasEveryGlyph(HDC dc, const LineFace& face, const std::wstring& text, bool bold) {
    const UniqueFont font = CreateFaceFont(face, kProbeHeight, bold);
    if (!font || text.empty()) return static_cast<bool>(font);
    const Selected selected(dc, font.Get());
    std::vector<WORD> glyphs(text.size());
    if (::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line breaks and tabs have no glyph in any font; the line lays them out.
        const bool control = text[i] < L' ' || (text[i] >= 0x200B && text[i] <= 0x200F);
        if (glyphs[i] == 0xFFFF && !control) return false;
    }
    return true;
}

}  // namespace

bool ClassicFaceIsScalable() {
    static const bool scalable = [] {
        const UniqueDc dc = MeasuringDc();
        const UniqueFont font = CreateFaceFont({kClassicFace}, kProbeHeight, false);
        if (!dc || !font) return false;
        const Selected selected(dc.Get(), font.Get());
        TEXTMETRICW metrics{};
        return ::GetTextMetricsW(dc.Get(), &metrics) != FALSE &&
               (metrics.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0;
    }();
    return scalable;
}

std::wstring MessageFontFace(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (LateSystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                       static_cast<UINT>(dpi)) &&
        metrics.lfMessageFont.lfFaceName[0] != L'\0') {
        return metrics.lfMessageFont.lfFaceName;
    }
    // "MS Shell Dlg 2" is the system's own name for its dialog face.
    return L"MS Shell Dlg 2";
}

LineFace FaceForText(const std::wstring& text, int dpi, bool bold) {
    const std::string utf8 = FromWide(text);
    const bool rightToLeft = IsRightToLeftText(utf8);
    const UniqueDc dc = MeasuringDc();
    const std::wstring message = MessageFontFace(dpi);
    const LineFace messageFace{message, DEFAULT_CHARSET, rightToLeft};
    if (!dc) return messageFace;
    const auto covers = [&](const LineFace& face) { return HasEveryGlyph(dc.Get(), face, text, bold); };

    if (IsWesternText(utf8) && ClassicFaceIsScalable()) {
        const LineFace classic{kClassicFace, DEFAULT_CHARSET, rightToLeft};
        if (covers(classic)) return classic;
    }
    if (covers(messageFace)) return messageFace;
    const ScriptFonts fonts = FontsFor(ScriptOf(utf8));
    for (const std::string_view name : fonts.faces) {
        const LineFace face{ToWide(name), DEFAULT_CHARSET, rightToLeft};
        if (face.name != message && covers(face)) return face;
    }
    if (fonts.charSet != 0) {
        const LineFace face{L"", static_cast<BYTE>(fonts.charSet), rightToLeft};
        if (covers(face)) return face;
    }
    return messageFace;
}

UniqueFont CreateFaceFont(const LineFace& face, int heightPixels, bool bold) {
    return UniqueFont(Api().CreateFontW(-heightPixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                                        FALSE, FALSE, face.charSet, OUT_TT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        DEFAULT_PITCH | FF_SWISS, face.name.c_str()));
}

UINT LineDrawFlags(const LineFace& face) {
    // As a centred static control draws: words wrap, tabs expand, "&" marks a mnemonic.
    UINT flags = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    if (face.rightToLeft) flags |= DT_RTLREADING;
    return flags;
}

SIZE MeasureLineText(HFONT font, const std::wstring& text, int width, const LineFace& face) {
    const UniqueDc dc = MeasuringDc();
    if (!dc) return {0, 0};
    const Selected selected(dc.Get(), font);
    RECT rect{0, 0, width, 0};
    ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &rect,
                LineDrawFlags(face) | DT_CALCRECT);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

int FittingLineHeight(const LineFace& face, const std::wstring& text,
                      const LabelGeometry& geometry, int dpi) {
    const int width = geometry.rect.Width();
    const int height = geometry.rect.Height();
    const int smallest = (kSmallestFontPointTenths * dpi + 360) / 720;
    return FittingFontHeight(geometry.fontHeight, smallest, [&](int candidate) {
        const UniqueFont font = CreateFaceFont(face, candidate, geometry.bold);
        if (!font) return true;  // nothing to measure with: the line's own size
        const SIZE size = MeasureLineText(font.Get(), text, width, face);
        return size.cx <= width && size.cy <= height;
    });
}

}  // namespace dozewarden::win32
