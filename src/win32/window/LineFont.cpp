#include "window/LineFont.h"

#include <usp10.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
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
using UniqueBitmap = UniqueHandle<HBITMAP, detail::DeleteGdiObject>;

// A 32-bit bitmap of the size, top row first, whose pixels are at bits; none when it
// cannot be made.
UniqueBitmap TopDownBitmap(HDC dc, int width, int height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return UniqueBitmap(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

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

// How much ink the start of the text leaves drawn in the face: the darkness of every
// pixel summed, black on white. 0 when it cannot be drawn.
std::uint64_t InkOf(HDC dc, const LineFace& face, std::wstring_view text, bool bold) {
    constexpr int kWidth = 1024;
    constexpr int kHeight = 2 * kProbeHeight;
    const UniqueFont font = CreateFaceFont(face, kProbeHeight, bold);
    void* bits = nullptr;
    const UniqueBitmap bitmap = TopDownBitmap(dc, kWidth, kHeight, bits);
    if (!font || !bitmap || !bits) return 0;
    const Selected selectedBitmap(dc, bitmap.Get());
    const Selected selectedFont(dc, font.Get());
    const RECT all{0, 0, kWidth, kHeight};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    const std::wstring_view sample = text.substr(0, 32);
    ::TextOutW(dc, 4, kProbeHeight / 4, sample.data(), static_cast<int>(sample.size()));
    ::GdiFlush();
    std::uint64_t ink = 0;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
        ink += 255u - (pixels[i] & 0xFFu);
    }
    return ink;
}

// True when the face's bold draws its letters heavier than its regular does. Not every
// one does: Wine's Tahoma Bold takes a bold's wider advances but draws regular strokes,
// so its lines look thin and letter-spaced. Such a face is passed over for bold lines.
bool BoldIsHeavier(HDC dc, const LineFace& face, std::wstring_view text) {
    const std::uint64_t regular = InkOf(dc, face, text, false);
    const std::uint64_t bold = InkOf(dc, face, text, true);
    // A true bold has strokes about half as thick again; blanks alone have no ink.
    return regular == 0 || bold * 10 >= regular * 12;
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

LineFace FaceForText(const std::wstring& text, int dpi, bool bold, std::string_view languageTag) {
    const std::string utf8 = FromWide(text);
    const bool rightToLeft = IsRightToLeftText(utf8);
    const UniqueDc dc = MeasuringDc();
    const std::wstring message = MessageFontFace(dpi);
    const LineFace messageFace{message, DEFAULT_CHARSET, rightToLeft};
    if (!dc) return messageFace;
    const auto covers = [&](const LineFace& face) {
        return HasEveryGlyph(dc.Get(), face, text, bold) &&
               (!bold || BoldIsHeavier(dc.Get(), face, text));
    };

    if (IsWesternText(utf8) && ClassicFaceIsScalable()) {
        const LineFace classic{kClassicFace, DEFAULT_CHARSET, rightToLeft};
        if (covers(classic)) return classic;
    }
    if (covers(messageFace)) return messageFace;
    // The language tells simplified from traditional Chinese, which share most characters.
    const ScriptFonts fonts = FontsFor(ScriptOf(utf8, languageTag));
    for (const std::string_view name : fonts.faces) {
        const LineFace face{ToWide(name), DEFAULT_CHARSET, rightToLeft};
        if (face.name != message && covers(face)) return face;
    }
    if (fonts.charSet != 0) {
        const LineFace face{L"", static_cast<BYTE>(fonts.charSet), rightToLeft};
        if (covers(face)) return face;
    }
    // A bold line with no face that draws a true bold for it takes the first that has
    // every glyph.
    if (bold) return FaceForText(text, dpi, false, languageTag);
    return messageFace;
}

UniqueFont CreateFaceFont(const LineFace& face, int heightPixels, bool bold) {
    return UniqueFont(Api().CreateFontW(-heightPixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                                        FALSE, FALSE, face.charSet, OUT_TT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                        DEFAULT_PITCH | FF_SWISS, face.name.c_str()));
}

std::vector<BreakKind> LineBreaksOf(const std::wstring& text) {
    const auto units =
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
    std::vector<SystemBreak> system(text.size());
    if (text.empty() ||
        text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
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

// One line of text shaped and placed by the system's text library in the font selected
// into a DC: its runs of one script and direction, each with its glyphs and their
// advances, and the order they stand in from the left. A text the library cannot shape
// has no runs (Shaped() false).
class ShapedLine {
public:
    ShapedLine(HDC dc, std::wstring_view text, bool rightToLeft) {
        if (text.empty() || text.size() > 10000) return;
        const int length = static_cast<int>(text.size());
        SCRIPT_CONTROL control{};
        SCRIPT_STATE state{};
        // A paragraph read from the right has the base level 1: its numbers and Latin
        // names stand as a right-to-left language places them.
        state.uBidiLevel = rightToLeft ? 1 : 0;
        std::vector<SCRIPT_ITEM> items(text.size() + 1);
        int count = 0;
        if (FAILED(::ScriptItemize(text.data(), length, length + 1, &control, &state, items.data(),
                                   &count)) ||
            count <= 0) {
            return;
        }
        std::vector<BYTE> levels;
        for (int item = 0; item < count; ++item) {
            const int first = items[static_cast<std::size_t>(item)].iCharPos;
            const int last = items[static_cast<std::size_t>(item) + 1].iCharPos;
            Run run;
            run.analysis = items[static_cast<std::size_t>(item)].a;
            run.first = first;
            if (last > first && !Shape(dc,
                                       text.substr(static_cast<std::size_t>(first),
                                                   static_cast<std::size_t>(last - first)),
                                       run)) {
                runs_.clear();
                return;
            }
            width_ += run.width;
            levels.push_back(static_cast<BYTE>(run.analysis.s.uBidiLevel));
            runs_.push_back(std::move(run));
        }
        order_.assign(runs_.size(), 0);
        if (FAILED(::ScriptLayout(count, levels.data(), order_.data(), nullptr))) {
            runs_.clear();
        }
    }
    ShapedLine(const ShapedLine&) = delete;
    ShapedLine& operator=(const ShapedLine&) = delete;
    ~ShapedLine() { ::ScriptFreeCache(&cache_); }

    bool Shaped() const { return !runs_.empty(); }
    int Width() const { return width_; }

    // Where the character at a position of the line stands, from the line's left edge.
    bool CharacterSpan(std::size_t position, int& from, int& to) const {
        int x = 0;
        for (const int index : order_) {
            const Run& run = runs_[static_cast<std::size_t>(index)];
            const auto first = static_cast<std::size_t>(run.first);
            if (position >= first && position < first + run.clusters.size()) {
                const int cp = static_cast<int>(position - first);
                int leading = 0;
                int trailing = 0;
                const int chars = static_cast<int>(run.clusters.size());
                const int glyphs = static_cast<int>(run.glyphs.size());
                if (FAILED(::ScriptCPtoX(cp, FALSE, chars, glyphs, run.clusters.data(),
                                         run.attributes.data(), run.advances.data(), &run.analysis,
                                         &leading)) ||
                    FAILED(::ScriptCPtoX(cp, TRUE, chars, glyphs, run.clusters.data(),
                                         run.attributes.data(), run.advances.data(), &run.analysis,
                                         &trailing))) {
                    return false;
                }
                from = x + std::min(leading, trailing);
                to = x + std::max(leading, trailing);
                return true;
            }
            x += run.width;
        }
        return false;
    }

    bool Draw(HDC dc, int x, int y) {
        for (const int index : order_) {
            Run& run = runs_[static_cast<std::size_t>(index)];
            if (!run.glyphs.empty() &&
                FAILED(::ScriptTextOut(dc, &cache_, x, y, 0, nullptr, &run.analysis, nullptr, 0,
                                       run.glyphs.data(), static_cast<int>(run.glyphs.size()),
                                       run.advances.data(), nullptr, run.offsets.data()))) {
                return false;
            }
            x += run.width;
        }
        return true;
    }

private:
    struct Run {
        SCRIPT_ANALYSIS analysis{};
        int first = 0;  // of the run's characters in the line
        std::vector<WORD> clusters;
        std::vector<SCRIPT_VISATTR> attributes;
        std::vector<WORD> glyphs;
        std::vector<int> advances;
        std::vector<GOFFSET> offsets;
        int width = 0;
    };

    bool Shape(HDC dc, std::wstring_view text, Run& run) {
        const int length = static_cast<int>(text.size());
        std::vector<WORD>& clusters = run.clusters;
        std::vector<SCRIPT_VISATTR>& attributes = run.attributes;
        clusters.resize(text.size());
        int glyphs = 0;
        HRESULT result = E_OUTOFMEMORY;
        for (int room = length * 3 / 2 + 16; room <= length * 8 + 64; room *= 2) {
            run.glyphs.resize(static_cast<std::size_t>(room));
            attributes.resize(static_cast<std::size_t>(room));
            result = ::ScriptShape(dc, &cache_, text.data(), length, room, &run.analysis,
                                   run.glyphs.data(), clusters.data(), attributes.data(), &glyphs);
            if (result == USP_E_SCRIPT_NOT_IN_FONT) {
                // Drawn as the font's own glyphs, unshaped, rather than not at all.
                run.analysis.eScript = SCRIPT_UNDEFINED;
                result =
                    ::ScriptShape(dc, &cache_, text.data(), length, room, &run.analysis,
                                  run.glyphs.data(), clusters.data(), attributes.data(), &glyphs);
            }
            if (result != E_OUTOFMEMORY) break;
        }
        if (FAILED(result) || glyphs < 0) return false;
        run.glyphs.resize(static_cast<std::size_t>(glyphs));
        attributes.resize(static_cast<std::size_t>(glyphs));
        run.advances.resize(static_cast<std::size_t>(glyphs));
        run.offsets.resize(static_cast<std::size_t>(glyphs));
        ABC abc{};
        if (glyphs > 0 &&
            FAILED(::ScriptPlace(dc, &cache_, run.glyphs.data(), glyphs, attributes.data(),
                                 &run.analysis, run.advances.data(), run.offsets.data(), &abc))) {
            return false;
        }
        for (const int advance : run.advances) run.width += advance;
        return true;
    }

    SCRIPT_CACHE cache_ = nullptr;
    std::vector<Run> runs_;
    std::vector<int> order_;
    int width_ = 0;
};

}  // namespace

int LineTextWidth(HDC dc, std::wstring_view text, bool rightToLeft) {
    if (text.empty()) return 0;
    const ShapedLine line(dc, text, rightToLeft);
    if (line.Shaped()) return line.Width();
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

bool DrawLineText(HDC dc, std::wstring_view text, int x, int y, bool rightToLeft,
                  std::span<const std::size_t> underlined) {
    if (text.empty()) return true;
    ShapedLine line(dc, text, rightToLeft);
    if (line.Shaped() && line.Draw(dc, x, y)) {
        TEXTMETRICW metrics{};
        const UniqueBrush ink(::CreateSolidBrush(::GetTextColor(dc)));
        if (!underlined.empty() && ink && ::GetTextMetricsW(dc, &metrics)) {
            const int thickness = std::max(1, static_cast<int>(metrics.tmHeight / 16));
            const int top =
                y + metrics.tmAscent + std::max(1, static_cast<int>(metrics.tmDescent / 3));
            for (const std::size_t position : underlined) {
                int from = 0;
                int to = 0;
                if (line.CharacterSpan(position, from, to)) {
                    const RECT under{x + from, top, x + to, top + thickness};
                    ::FillRect(dc, &under, ink.Get());
                }
            }
        }
        return true;
    }
    ::ExtTextOutW(dc, x, y, rightToLeft ? ETO_RTLREADING : 0, nullptr, text.data(),
                  static_cast<UINT>(text.size()), nullptr);
    return false;
}

namespace {

// Where a line's letters leave ink when it is drawn at (0, 0) in the font selected into
// dc: a box relative to that point, or nothing for a line without ink (blanks) or one
// that could not be drawn to look.
std::optional<PixelRect> InkBoxOf(HDC dc, const LaidOutLine& line, int lineHeight,
                                  bool rightToLeft) {
    const int margin = std::max(lineHeight, 1);
    const int width = line.rect.Width() + 2 * margin;
    const int height = lineHeight + 2 * margin;
    if (line.text.empty() || width > 8192 || height > 4096) return std::nullopt;
    const UniqueDc memory(::CreateCompatibleDC(dc));
    void* bits = nullptr;
    const UniqueBitmap bitmap =
        memory ? TopDownBitmap(memory.Get(), width, height, bits) : UniqueBitmap();
    if (!bitmap || !bits) return std::nullopt;
    const Selected selectedBitmap(memory.Get(), bitmap.Get());
    const Selected selectedFont(memory.Get(), ::GetCurrentObject(dc, OBJ_FONT));
    const RECT all{0, 0, width, height};
    ::FillRect(memory.Get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(memory.Get(), RGB(0, 0, 0));
    ::SetBkMode(memory.Get(), TRANSPARENT);
    DrawLineText(memory.Get(), line.text, margin, margin, rightToLeft, line.underlined);
    ::GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Antialiased edges count once they are more than a quarter dark.
            if ((pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)] &
                 0xFFu) < 192u) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) return std::nullopt;
    return PixelRect{left - margin, top - margin, right + 1 - margin, bottom + 1 - margin};
}

// Moves the lines so that their ink, not their cells, stands centred: each line across
// the area, the block of them between its top and bottom. A letter's cell has room above
// and below it that its ink does not fill evenly (room for accents above, descenders
// below; full-width punctuation inks only half its width), so cells centred leave the
// letters visibly off centre. The ink stays within the area.
void CentreInk(HDC dc, std::vector<LaidOutLine>& lines, const PixelRect& area, int lineHeight,
               bool rightToLeft) {
    std::optional<PixelRect> block;
    for (LaidOutLine& line : lines) {
        const std::optional<PixelRect> ink = InkBoxOf(dc, line, lineHeight, rightToLeft);
        if (!ink) continue;
        const int inkLeft = line.rect.left + ink->left;
        const int inkRight = line.rect.left + ink->right;
        int shift = (area.left + area.right - inkLeft - inkRight) / 2;
        shift = std::clamp(shift, area.left - inkLeft,
                           std::max(area.left - inkLeft, area.right - inkRight));
        line.rect.left += shift;
        line.rect.right += shift;
        const PixelRect placed{line.rect.left + ink->left, line.rect.top + ink->top,
                               line.rect.left + ink->right, line.rect.top + ink->bottom};
        line.ink = placed;
        if (!block) {
            block = placed;
        } else {
            block->top = std::min(block->top, placed.top);
            block->bottom = std::max(block->bottom, placed.bottom);
        }
    }
    if (!block) return;
    int shift = (area.top + area.bottom - block->top - block->bottom) / 2;
    shift = std::clamp(shift, area.top - block->top,
                       std::max(area.top - block->top, area.bottom - block->bottom));
    for (LaidOutLine& line : lines) {
        line.rect.top += shift;
        line.rect.bottom += shift;
        if (line.ink.Height() > 0) {
            line.ink.top += shift;
            line.ink.bottom += shift;
        }
    }
}

}  // namespace

LineLayout LayOutLineText(const LineFace& face, const std::wstring& text,
                          const LabelGeometry& geometry, const PixelRect& area, int dpi,
                          bool rightToLeft, std::span<const std::size_t> underlined) {
    const auto units =
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
    const std::vector<BreakKind> breaks = LineBreaksOf(text);
    const UniqueDc dc = MeasuringDc();
    const int smallest = (kSmallestFontPointTenths * dpi + 360) / 720;
    // The fonts of the sizes measured, kept while their measures are in use.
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
        return {metrics.tmHeight,
                [&, hdc = dc.Get(), font = fonts.back().Get()](std::size_t start, std::size_t end) {
                    ::SelectObject(hdc, font);
                    return LineTextWidth(hdc, std::wstring_view(text).substr(start, end - start),
                                         rightToLeft);
                }};
    };
    if (!dc) {
        // Nothing to measure with: the text in one line, in the line's own size.
        return {.fontHeight = geometry.fontHeight,
                .rightToLeft = rightToLeft,
                .wordsBroken = false,
                .lines = {{text, area, {underlined.begin(), underlined.end()}, {}}}};
    }
    // The DC's own font comes back into it before the measuring fonts are deleted.
    const Selected keep(dc.Get(), ::GetStockObject(DEFAULT_GUI_FONT));
    const FittedText fitted = FitText(units, breaks, area.Width(), area.Height(),
                                      geometry.fontHeight, smallest, measureAt);
    LineLayout layout{
        .fontHeight = fitted.lineHeight == 0 ? geometry.fontHeight : fitted.fontHeight,
        .rightToLeft = rightToLeft,
        .wordsBroken = fitted.wordsBroken,
        .lines = {}};
    const LineMeasure final = measureAt(fitted.fontHeight);
    std::vector<int> widths;
    for (const TextLine& line : fitted.lines) widths.push_back(final.width(line.start, line.end));
    const std::vector<PixelRect> placed = PlaceLines(area, widths, final.lineHeight);
    for (std::size_t i = 0; i < fitted.lines.size(); ++i) {
        const TextLine& line = fitted.lines[i];
        std::vector<std::size_t> marks;
        for (const std::size_t mark : underlined) {
            if (mark >= line.start && mark < line.end) marks.push_back(mark - line.start);
        }
        layout.lines.push_back(
            {text.substr(line.start, line.end - line.start), placed[i], std::move(marks), {}});
    }
    CentreInk(dc.Get(), layout.lines, area, final.lineHeight, rightToLeft);
    return layout;
}

}  // namespace dozewarden::win32
