#pragma once

#include <string>

#include "common/Handles.h"
#include "common/WindowsApi.h"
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
LineFace FaceForText(const std::wstring& text, int dpi, bool bold = false);

// The system's message font's face at a DPI ("Segoe UI" on current Windows).
std::wstring MessageFontFace(int dpi);

// True when "MS Sans Serif" is drawn in a scalable (TrueType or vector) face here, not in
// the bitmap face that only has a few sizes.
bool ClassicFaceIsScalable();

// A font of the face, heightPixels high (the em size), bold or regular.
UniqueFont CreateFaceFont(const LineFace& face, int heightPixels, bool bold);

// How a line draws its text: centred, wrapped at words, "&" as a mnemonic, and read
// from the right for a right-to-left text.
UINT LineDrawFlags(const LineFace& face);

// The size of the text drawn in the font within width, as the line draws it.
SIZE MeasureLineText(HFONT font, const std::wstring& text, int width, const LineFace& face);

// The largest character height up to the line's own at which all of the text fits the
// line's rectangle, down to about 8 points at the line's DPI.
int FittingLineHeight(const LineFace& face, const std::wstring& text,
                      const LabelGeometry& geometry, int dpi);

}  // namespace dozewarden::win32
