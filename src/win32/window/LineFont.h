#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "common/WindowsApi.h"
#include "window/LineFit.h"
#include "window/WarningLayout.h"

namespace dozewarden::win32 {

// The face a warning line's text is drawn in, and whether the line reads from the right.
struct LineFace {
    std::wstring name;
    BYTE charSet = DEFAULT_CHARSET;
    bool rightToLeft = false;
    bool operator==(const LineFace&) const = default;
};

// The face for a line's text at a DPI, the first of these that has a glyph for every
// character: "MS Sans Serif", where the system maps it to a scalable face and the text
// is Western; the system's message font; the faces Windows ships for the text's script;
// any face of the script's character set. Where none has them all, the message font,
// which the system's font linking may complete.
// Bold lines ask it of the bold face, which may cover fewer scripts.
LineFace FaceForText(const std::wstring& text, int dpi, bool bold = false,
                     std::string_view languageTag = {});

// The system's message font's face at a DPI ("Segoe UI" on current Windows).
std::wstring MessageFontFace(int dpi);

// True when "MS Sans Serif" is drawn in a scalable (TrueType or vector) face here, not in
// the bitmap face that only has a few sizes.
bool ClassicFaceIsScalable();

// A font of the face, heightPixels high (the em size), bold or regular.
UniqueFont CreateFaceFont(const LineFace& face, int heightPixels, bool bold);

// Where the system's text library (Uniscribe: ScriptItemize, ScriptBreak) lets a line of
// the text end, refined by script (BreakKindsOf). Where the library fails, every
// character may end a line, but only as a word too long for it would.
std::vector<BreakKind> LineBreaksOf(const std::wstring& text);

// The width of a line of text in the font selected into dc, as DrawLineText draws it:
// shaped and ordered by the system's text library, read from the right if rightToLeft.
int LineTextWidth(HDC dc, std::wstring_view text, bool rightToLeft);

// Draws a line of text with its left edge at x and its top at y, as LineTextWidth
// measured it, the characters at the positions underlined given a line under them in the
// text's colour. Returns false when it could not be drawn so (and draws it plainly).
bool DrawLineText(HDC dc, std::wstring_view text, int x, int y, bool rightToLeft,
                  std::span<const std::size_t> underlined = {});

// A line's text laid out in its area: the size it is drawn in, and each line with where
// it goes in the line's own coordinates.
struct LaidOutLine {
    std::wstring text;
    PixelRect rect;                       // where it is drawn: its advance and its cell
    std::vector<std::size_t> underlined;  // positions in text of mnemonic characters
    PixelRect ink;                        // where its letters leave ink (empty: none)
    bool operator==(const LaidOutLine&) const = default;
};
struct LineLayout {
    int fontHeight = 0;
    bool rightToLeft = false;
    bool wordsBroken = false;
    std::vector<LaidOutLine> lines;
};

// Lays out the text (mnemonic marks already taken out; underlined, the positions of the
// characters they marked) in the face: the largest size up to the line's own at which all
// of it fits the area without breaking a word, down to about 8 points at the line's DPI,
// then with long words broken, then smaller still; the lines' ink centred in the area
// (each line across it, the block from top to bottom). Each width is measured as
// DrawLineText draws it, in the very font.
LineLayout LayOutLineText(const LineFace& face, const std::wstring& text,
                          const LabelGeometry& geometry, const PixelRect& area, int dpi,
                          bool rightToLeft, std::span<const std::size_t> underlined = {});

}  // namespace dozewarden::win32
