#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/WideText.h"
#include "language/ShownTexts.h"
#include "language/TextScript.h"
#include "language/WindowTexts.h"
#include "window/LineFont.h"
#include "window/WarningPanel.h"

namespace dozewarden::win32 {
namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

LOGFONTW FontOf(HWND window, int id) {
    LOGFONTW font{};
    const auto handle =
        reinterpret_cast<HFONT>(::SendMessageW(::GetDlgItem(window, id), WM_GETFONT, 0, 0));
    ::GetObjectW(handle, sizeof(font), &font);
    return font;
}

const WarningGeometry kAt96 = WarningGeometryFor({.workArea = {0, 0, 1280, 800}, .dpi = 96});

// The line of a geometry a filled text goes to.
enum class Which { top, body, bottom };
const LabelGeometry& LineOf(const WarningGeometry& geometry, Which which) {
    return which == Which::top    ? geometry.topLine
           : which == Which::body ? geometry.body
                                  : geometry.bottomLine;
}
PixelRect AreaOf(const WarningGeometry& geometry, Which which) {
    const TextAreas areas = TextAreasOf(geometry);
    return which == Which::top    ? areas.topLine
           : which == Which::body ? areas.body
                                  : areas.bottomLine;
}

// The longest texts the program fills in: a 15-character computer name of wide letters,
// a count of six digits and a long date and time.
std::vector<std::pair<Which, std::string>> FilledTexts(const ShownTexts& texts) {
    const std::string computer = "WWWWWWWWWWWWWWW";
    const std::string dateTime = "24.12.2026 23:59:59";
    return {
        {Which::top, texts.Caption()},
        {Which::body, texts.Message()},
        {Which::bottom, texts.SecondsRemaining(-99999, computer)},
        {Which::body, texts.IdleSeconds(999999)},
        {Which::body, texts.UserActive()},
        {Which::body, texts.IdleEnded(dateTime)},
        {Which::body, texts.DeclaredIdle(dateTime, 999999)},
        {Which::body, texts.LoadText(999999)},
        {Which::body, texts.DisplayHeld()},
        {Which::body, texts.HeldOff()},
        {Which::body, texts.ActionFailed("shutdown")},
    };
}

std::wstring WithoutBlanks(std::wstring text) {
    std::erase_if(text, [](wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r'; });
    return text;
}

// What a laid-out text must be: all of it shown, in lines that end between words, each
// line's ink within the area and centred across it, the block's ink centred from top to
// bottom (within a pixel each way: an odd one left over goes below or to the right).
void ExpectWholeAndCentred(const LineLayout& layout, const std::wstring& text,
                           const PixelRect& area) {
    std::wstring joined;
    int top = area.bottom;
    int bottom = area.top;
    for (const LaidOutLine& line : layout.lines) {
        SCOPED_TRACE(FromWide(line.text));
        joined += line.text;
        if (line.ink.Height() <= 0) continue;
        EXPECT_GE(line.ink.left, area.left);
        EXPECT_LE(line.ink.right, area.right);
        EXPECT_GE(line.ink.top, area.top);
        EXPECT_LE(line.ink.bottom, area.bottom);
        EXPECT_LE(std::abs((line.ink.left + line.ink.right) - (area.left + area.right)), 2);
        top = std::min(top, line.ink.top);
        bottom = std::max(bottom, line.ink.bottom);
    }
    EXPECT_FALSE(layout.wordsBroken);
    EXPECT_EQ(FromWide(WithoutBlanks(joined)), FromWide(WithoutBlanks(text)));
    if (!WithoutBlanks(text).empty()) {
        EXPECT_LE(std::abs((top + bottom) - (area.top + area.bottom)), 2);
    }
}

// Every text of every language fits its line at 96 and 192 DPI in its own size and in
// the face the line chooses for it, measured with the fonts Wine has (the packages that
// stand in for Windows' faces), whole words to a line, centred in the line's area.
TEST(LineFont, EveryBuiltInTextFitsItsLineInItsOwnSizeWholeWordsCentred) {
    for (const int dpi : {96, 192}) {
        const WarningGeometry geometry =
            WarningGeometryFor({.workArea = {0, 0, 2560, 1600}, .dpi = dpi});
        for (const WindowLanguage& language : WindowLanguages()) {
            SCOPED_TRACE(testing::Message() << language.tag << " at " << dpi);
            const bool rightToLeft = IsRightToLeft(language.tag);
            for (const std::string_view word :
                 {"lock", "logout", "nothing", "reboot", "shutdown", "disconnect"}) {
                Settings settings;
                settings.WarningMessage = EnglishTexts().Text(MessageTextFor(word));
                SettingsSources sources;
                sources.WarningMessage = SettingSource::kCommandLine;
                ShownTexts texts(language);
                texts.Apply(settings, sources);
                for (const auto& [which, text] : FilledTexts(texts)) {
                    SCOPED_TRACE(text);
                    const LabelGeometry& line = LineOf(geometry, which);
                    // Wine has no bold Thai face of Windows' (its Tahoma Bold lacks Thai):
                    // the font mapper's stand-in has a taller line than Leelawadee UI's,
                    // and its caption comes out a little smaller. Not a measure of Windows.
                    if (language.tag == "th" && line.bold) continue;
                    const std::wstring wide = ToWide(text);
                    const LineFace face = FaceForText(wide, dpi, line.bold, language.tag);
                    const LineLayout layout =
                        LayOutLineText(face, wide, line, AreaOf(geometry, which), dpi,
                                       rightToLeft || face.rightToLeft);
                    EXPECT_EQ(layout.fontHeight, line.fontHeight)
                        << "face " << FromWide(face.name) << " charset " << int{face.charSet};
                    ExpectWholeAndCentred(layout, wide, AreaOf(geometry, which));
                }
            }
        }
    }
}

// Where lines end, as the system's rules and the scripts' own ask: between words, never
// inside a Korean word or a katakana one, nor before closing punctuation.
TEST(LineFont, LinesEndWhereTheScriptLetsThem) {
    const struct {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"Korean", L"이 컴퓨터는 1분마다 잠깁니다 컴퓨터는 1분마다 잠깁니다"},
        {"Japanese", L"コンピューターを保存してください。コンピューター、ファイル"},
    };
    const LabelGeometry line{{0, 0, 200, 200}, 20, false};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const LineFace face = FaceForText(row.text, 96);
        const LineLayout layout = LayOutLineText(face, row.text, line, line.rect, 96, false);
        std::vector<std::wstring> lines;
        for (const LaidOutLine& laid : layout.lines) lines.push_back(laid.text);
        EXPECT_FALSE(layout.wordsBroken);
        // Each line ends where the text has a blank, or where a new phrase may start.
        std::size_t at = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            SCOPED_TRACE(FromWide(lines[i]));
            at = row.text.find(lines[i], at);
            ASSERT_NE(at, std::wstring::npos);
            at += lines[i].size();
            const wchar_t last = row.text[at - 1];
            const wchar_t next = row.text[at];
            EXPECT_FALSE(last >= 0xAC00 && last <= 0xD7AF && next >= 0xAC00 && next <= 0xD7AF);
            EXPECT_FALSE(last >= 0x30A0 && last <= 0x30FF && next >= 0x30A0 && next <= 0x30FF);
        }
        EXPECT_EQ(FromWide(WithoutBlanks([&] {
                      std::wstring all;
                      for (const auto& l : lines) all += l;
                      return all;
                  }())),
                  FromWide(WithoutBlanks(row.text)));
    }
}

// The faces the lines choose: a Western text in the message font here (Wine's "MS Sans
// Serif" is a bitmap face), every other script in a face that covers it.
TEST(LineFont, EachScriptGetsAFaceThatCoversIt) {
    EXPECT_FALSE(ClassicFaceIsScalable()) << "Wine's MS Sans Serif is a bitmap face";
    const std::wstring message = MessageFontFace(96);
    EXPECT_EQ(FaceForText(L"!!! WARNING !!!", 96).name, message);
    for (const wchar_t* text :
         {L"ΠΡΟΣΟΧΗ", L"ВНИМАНИЕ", L"警告 計時", L"時間切れ", L"경고", L"תשומת לב", L"تحذير"}) {
        SCOPED_TRACE(FromWide(text));
        const LineFace face = FaceForText(text, 96);
        const UniqueFont font = CreateFaceFont(face, 24, false);
        ASSERT_TRUE(font);
        const HDC dc = ::CreateCompatibleDC(nullptr);
        const HGDIOBJ old = ::SelectObject(dc, font.Get());
        const std::wstring chars(text);
        std::vector<WORD> glyphs(chars.size());
        ::GetGlyphIndicesW(dc, chars.c_str(), static_cast<int>(chars.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        for (const WORD glyph : glyphs) EXPECT_NE(glyph, 0xFFFF);
    }
    EXPECT_TRUE(FaceForText(L"تحذير", 96).rightToLeft);
    EXPECT_FALSE(FaceForText(L"PC-7: تحذير", 96).rightToLeft);
}

TEST(LineFont, ALineTakesTheFaceAndWeightOfItsText) {
    WarningPanel panel(Instance(), kAt96);
    ASSERT_TRUE(panel.Loaded());
    panel.SetText(WarningLine::top, "!!! WARNING !!!");
    panel.SetText(WarningLine::body, "時間切れになると、このコンピューターはロックされます。");
    panel.SetText(WarningLine::bottom, "Осталось 60 с на компьютере PC-7");
    panel.WriteTexts();
    const LOGFONTW top = FontOf(panel.Handle(), kLabel1Id);
    EXPECT_EQ(top.lfWeight, FW_BOLD);
    EXPECT_EQ(top.lfHeight, -kAt96.topLine.fontHeight);
    // Wine's Tahoma Bold draws regular strokes at a bold's advances: a bold line passes
    // over it for a face with a true bold.
    EXPECT_EQ(MessageFontFace(96), L"Tahoma");
    EXPECT_NE(std::wstring(top.lfFaceName), L"Tahoma");
    const LOGFONTW body = FontOf(panel.Handle(), kStatusId);
    EXPECT_EQ(body.lfWeight, FW_NORMAL);
    EXPECT_EQ(body.lfHeight, -kAt96.body.fontHeight);
    const LOGFONTW bottom = FontOf(panel.Handle(), kTimerId);
    EXPECT_EQ(bottom.lfWeight, FW_BOLD);
    EXPECT_EQ(bottom.lfHeight, -kAt96.bottomLine.fontHeight);
}

// Long configured texts at 150%: each line shrinks its text until all of it fits, in a
// face that has every glyph, whole words to a line and centred; the Arabic one reads
// from the right. A single word longer than the line is broken rather than cut off.
TEST(LineFont, ALongConfiguredTextInAnyScriptShowsCompletelyAt144Dpi) {
    const WarningGeometry at144 = WarningGeometryFor({.workArea = {0, 0, 1920, 1200}, .dpi = 144});
    const TextAreas areas = TextAreasOf(at144);
    const struct {
        const char* name;
        std::string caption;
        std::string message;
        bool rightToLeft;
    } cases[] = {
        {"Greek", "ΠΡΟΣΟΧΗ: ΑΠΟΣΥΝΔΕΣΗ ΣΥΝΤΟΜΑ",
         "Αποθηκεύστε τώρα την εργασία σας. Ο υπολογιστής αυτού του εργαστηρίου θα αποσυνδέσει "
         "όλους τους χρήστες που έχουν μείνει αδρανείς για πολύ ώρα, και όσα έγγραφα δεν έχουν "
         "αποθηκευτεί θα χαθούν.",
         false},
        {"Arabic", "تحذير: سيتم تسجيل الخروج قريبا",
         "احفظ عملك الآن. سيقوم هذا الحاسوب بتسجيل خروج جميع المستخدمين الذين تركوا أجهزتهم دون "
         "استخدام لفترة طويلة، وستفقد كل المستندات التي لم يتم حفظها.",
         true},
        {"Chinese", "警告：即将注销所有空闲的会话",
         "请立即保存你的工作。本实验室的计算机将注销所有长时间没有操作的用户，所有尚未保存的文档都"
         "会"
         "丢失，请注意保存。",
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WarningPanel panel(Instance(), at144);
        ASSERT_TRUE(panel.Loaded());
        panel.SetText(WarningLine::top, row.caption);
        panel.SetText(WarningLine::body, row.message);
        panel.SetText(WarningLine::bottom, "60 " + row.caption);
        panel.WriteTexts();
        const struct {
            WarningLine line;
            int id;
            const LabelGeometry* geometry;
            PixelRect area;
            std::string text;
        } lines[] = {{WarningLine::top, kLabel1Id, &at144.topLine, areas.topLine, row.caption},
                     {WarningLine::body, kStatusId, &at144.body, areas.body, row.message},
                     {WarningLine::bottom, kTimerId, &at144.bottomLine, areas.bottomLine,
                      "60 " + row.caption}};
        bool shrunk = false;
        for (const auto& line : lines) {
            SCOPED_TRACE(line.id);
            const LOGFONTW font = FontOf(panel.Handle(), line.id);
            const int height = -font.lfHeight;
            const LineLayout& layout = panel.Layout(line.line);
            EXPECT_EQ(layout.fontHeight, height);
            EXPECT_LE(height, line.geometry->fontHeight);
            EXPECT_GE(height, 12);  // 8 points at 144 DPI
            shrunk = shrunk || height < line.geometry->fontHeight;
            EXPECT_EQ(layout.rightToLeft, row.rightToLeft);
            const LineFace face = FaceForText(ToWide(line.text), 144, line.geometry->bold);
            EXPECT_EQ(std::wstring(font.lfFaceName), face.name);
            ExpectWholeAndCentred(layout, ToWide(line.text), line.area);
        }
        EXPECT_TRUE(shrunk) << "the texts were meant to be too long for the lines' own sizes";
    }
    // One word longer than the line can hold even at the smallest size: broken, all shown.
    WarningPanel panel(Instance(), at144);
    ASSERT_TRUE(panel.Loaded());
    const std::string word(200, 'W');
    panel.SetText(WarningLine::body, word);
    panel.WriteTexts();
    const LineLayout& layout = panel.Layout(WarningLine::body);
    EXPECT_TRUE(layout.wordsBroken);
    EXPECT_EQ(layout.fontHeight, 16);  // 8 points at 144 DPI
    std::wstring joined;
    for (const LaidOutLine& line : layout.lines) {
        joined += line.text;
        EXPECT_GE(line.ink.left, 0);
        EXPECT_LE(line.ink.right, areas.body.right);
        EXPECT_GE(line.ink.top, areas.body.top);
        EXPECT_LE(line.ink.bottom, areas.body.bottom);
    }
    EXPECT_EQ(FromWide(joined), word);
}

}  // namespace
}  // namespace dozewarden::win32
