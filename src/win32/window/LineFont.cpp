#include "window/LineFont.h"

#include <limits>
#include <vector>

#include <usp10.h>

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
                                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                        DEFAULT_PITCH | FF_SWISS, face.name.c_str()));
}

std::vector<BreakKind> LineBreaksOf(const std::wstring& text) {
    const auto units = std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
    std::vector<SystemBreak> system(text.size());
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        return BreakKindsOf(units, system);
    }
    const int length = static_cast<int>(text.size());
    // ScriptItemize wants room for one item more than it finds.
    std::vector<SCRIPT_ITEM> items(static_cast<std::size_t>(length) + 1);
    int count = 0;
    if (FAILED(::ScriptItemize(text.c_str(), length, length + 1, nullptr, nullptr, items.data(),
                               &count))) {
        return BreakKindsOf(units, system);
    }
    std::vector<SCRIPT_LOGATTR> attributes;
    for (int item = 0; item < count; ++item) {
        const int first = items[static_cast<std::size_t>(item)].iCharPos;
        const int last = items[static_cast<std::size_t>(item) + 1].iCharPos;
        if (last <= first) continue;
        attributes.assign(static_cast<std::size_t>(last - first), SCRIPT_LOGATTR{});
        if (FAILED(::ScriptBreak(text.c_str() + first, last - first,
                                 &items[static_cast<std::size_t>(item)].a, attributes.data()))) {
            continue;  // this item's characters keep the plain answer
        }
        for (int i = first; i < last; ++i) {
            const SCRIPT_LOGATTR& attribute = attributes[static_cast<std::size_t>(i - first)];
            SystemBreak& said = system[static_cast<std::size_t>(i)];
            said.softBreak = attribute.fSoftBreak != 0;
            said.charStop = attribute.fCharStop != 0;
            said.whiteSpace = attribute.fWhiteSpace != 0;
        }
        system[static_cast<std::size_t>(first)].runStart = true;
    }
    return BreakKindsOf(units, system);
}

namespace {

// The system's analysis of one line of text in the font selected into dc, freed with it.
class AnalysedLine {
public:
    AnalysedLine(HDC dc, std::wstring_view text, bool rightToLeft) {
        if (text.empty() || text.size() > 10000) return;
        DWORD flags = SSA_GLYPHS | SSA_FALLBACK;
        if (rightToLeft) flags |= SSA_RTL;
        if (FAILED(::ScriptStringAnalyse(dc, text.data(), static_cast<int>(text.size()),
                                         static_cast<int>(text.size() * 3 / 2 + 16), -1, flags, 0,
                                         nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &analysis_))) {
            analysis_ = nullptr;
        }
    }
    AnalysedLine(const AnalysedLine&) = delete;
    AnalysedLine& operator=(const AnalysedLine&) = delete;
    ~AnalysedLine() {
        if (analysis_) ::ScriptStringFree(&analysis_);
    }
    SCRIPT_STRING_ANALYSIS Get() const { return analysis_; }

private:
    SCRIPT_STRING_ANALYSIS analysis_ = nullptr;
};

}  // namespace

int LineTextWidth(HDC dc, std::wstring_view text, bool rightToLeft) {
    if (text.empty()) return 0;
    const AnalysedLine line(dc, text, rightToLeft);
    if (line.Get()) {
        if (const SIZE* size = ::ScriptString_pSize(line.Get())) return size->cx;
    }
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

bool DrawLineText(HDC dc, std::wstring_view text, int x, int y, bool rightToLeft) {
    if (text.empty()) return true;
    const AnalysedLine line(dc, text, rightToLeft);
    if (line.Get() && SUCCEEDED(::ScriptStringOut(line.Get(), x, y, 0, nullptr, 0, 0, FALSE))) {
        return true;
    }
    ::ExtTextOutW(dc, x, y, rightToLeft ? ETO_RTLREADING : 0, nullptr, text.data(),
                  static_cast<UINT>(text.size()), nullptr);
    return false;
}

LineLayout LayOutLineText(const LineFace& face, const std::wstring& text,
                          const LabelGeometry& geometry, const PixelRect& area, int dpi,
                          bool rightToLeft) {
    const auto units = std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
    const std::vector<BreakKind> breaks = LineBreaksOf(text);
    const UniqueDc dc = MeasuringDc();
    const int smallest = (kSmallestFontPointTenths * dpi + 360) / 720;
    // The font of the last size measured: its widths stay valid while FitText uses them.
    std::vector<UniqueFont> fonts;
    const auto measureAt = [&](int height) -> LineMeasure {
        UniqueFont font = CreateFaceFont(face, height, geometry.bold);
        if (!dc || !font) {
            // Nothing to measure with: the text counts as fitting, in the line's own size.
            return {0, [](std::size_t, std::size_t) { return 0; }};
        }
        ::SelectObject(dc.Get(), font.Get());
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc.Get(), &metrics);
        fonts.push_back(std::move(font));
        return {metrics.tmHeight, [&, hdc = dc.Get(), font = fonts.back().Get()](std::size_t start, std::size_t end) {
                    ::SelectObject(hdc, font);
                    return LineTextWidth(hdc, std::wstring_view(text).substr(start, end - start),
                                         rightToLeft);
                }};
    };
    FittedText fitted;
    {
        const Selected keep(dc.Get(), dc ? ::GetStockObject(DEFAULT_GUI_FONT) : nullptr);
        fitted = FitText(units, breaks, area.Width(), area.Height(), geometry.fontHeight,
                         smallest, measureAt);
        if (!dc || fitted.lineHeight == 0) fitted.fontHeight = geometry.fontHeight;
        LineLayout layout{.fontHeight = fitted.fontHeight,
                          .rightToLeft = rightToLeft,
                          .wordsBroken = fitted.wordsBroken,
                          .lines = {}};
        if (!dc) return layout;
        const LineMeasure final = measureAt(fitted.fontHeight);
        std::vector<int> widths;
        for (const TextLine& line : fitted.lines) widths.push_back(final.width(line.start, line.end));
        const std::vector<PixelRect> placed = PlaceLines(area, widths, final.lineHeight);
        for (std::size_t i = 0; i < fitted.lines.size(); ++i) {
            const TextLine& line = fitted.lines[i];
            layout.lines.push_back({text.substr(line.start, line.end - line.start), placed[i]});
        }
        ::SelectObject(dc.Get(), ::GetStockObject(DEFAULT_GUI_FONT));
        return layout;
    }
}

}  // namespace dozewarden::win32
