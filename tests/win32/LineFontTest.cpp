#include <gtest/gtest.h>

#include <string>

#include "common/WideText.h"
#include "language/ShownTexts.h"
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

// The longest texts the program fills in: a 15-character computer name of wide letters,
// a count of six digits and a long date and time.
std::vector<std::pair<const LabelGeometry*, std::string>> FilledTexts(const ShownTexts& texts) {
    const std::string computer = "WWWWWWWWWWWWWWW";
    const std::string dateTime = "24.12.2026 23:59:59";
    return {
        {&kAt96.topLine, texts.Caption()},
        {&kAt96.body, texts.Message()},
        {&kAt96.bottomLine, texts.SecondsRemaining(-99999, computer)},
        {&kAt96.body, texts.IdleSeconds(999999)},
        {&kAt96.body, texts.UserActive()},
        {&kAt96.body, texts.IdleEnded(dateTime)},
        {&kAt96.body, texts.DeclaredIdle(dateTime, 999999)},
        {&kAt96.body, texts.LoadText(999999)},
        {&kAt96.body, texts.DisplayHeld()},
        {&kAt96.body, texts.HeldOff()},
        {&kAt96.body, texts.ActionFailed("shutdown")},
    };
}

// Every text of every language fits its line at 96 DPI in its own size and in the face
// the line chooses for it, measured with the fonts Wine has (the packages that stand in
// for Windows' faces), and that face has a glyph for every character.
TEST(LineFont, EveryBuiltInTextFitsItsLineAt96DpiInTheSpecifiedSize) {
    for (const WindowLanguage& language : WindowLanguages()) {
        SCOPED_TRACE(language.tag);
        for (const std::string_view word :
             {"lock", "logout", "nothing", "reboot", "shutdown", "disconnect"}) {
            Settings settings;
            settings.WarningMessage = EnglishTexts().Text(MessageTextFor(word));
            SettingsSources sources;
            sources.WarningMessage = SettingSource::kCommandLine;
            ShownTexts texts(language);
            texts.Apply(settings, sources);
            for (const auto& [line, text] : FilledTexts(texts)) {
                SCOPED_TRACE(text);
                // Wine has no bold Thai face of Windows' (its Tahoma Bold lacks Thai): the
                // font mapper's stand-in has a taller line than Leelawadee UI's, and its
                // caption comes out a little smaller. Not a measure of Windows.
                if (language.tag == "th" && line->bold) continue;
                const std::wstring wide = ToWide(text);
                const LineFace face = FaceForText(wide, 96, line->bold);
                EXPECT_EQ(FittingLineHeight(face, wide, *line, 96), line->fontHeight)
                    << "face " << FromWide(face.name) << " charset " << int{face.charSet};
            }
        }
    }
}

// The faces the lines choose: a Western text in the message font here (Wine's "MS Sans
// Serif" is a bitmap face), every other script in a face that covers it.
TEST(LineFont, EachScriptGetsAFaceThatCoversIt) {
    EXPECT_FALSE(ClassicFaceIsScalable()) << "Wine's MS Sans Serif is a bitmap face";
    const std::wstring message = MessageFontFace(96);
    EXPECT_EQ(FaceForText(L"!!! WARNING !!!", 96).name, message);
    for (const wchar_t* text : {L"ΠΡΟΣΟΧΗ", L"ВНИМАНИЕ", L"警告 計時", L"時間切れ", L"경고",
                                L"תשומת לב", L"تحذير"}) {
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
    EXPECT_EQ(std::wstring(top.lfFaceName), MessageFontFace(96));
    const LOGFONTW body = FontOf(panel.Handle(), kStatusId);
    EXPECT_EQ(body.lfWeight, FW_NORMAL);
    EXPECT_EQ(body.lfHeight, -kAt96.body.fontHeight);
    const LOGFONTW bottom = FontOf(panel.Handle(), kTimerId);
    EXPECT_EQ(bottom.lfWeight, FW_BOLD);
    EXPECT_EQ(bottom.lfHeight, -kAt96.bottomLine.fontHeight);
}

// Long configured texts at 150%: each line shrinks its text until all of it fits, in a
// face that has every glyph; the Arabic one reads from the right.
TEST(LineFont, ALongConfiguredTextInAnyScriptShowsCompletelyAt144Dpi) {
    const WarningGeometry at144 = WarningGeometryFor({.workArea = {0, 0, 1920, 1200}, .dpi = 144});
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
         "请立即保存你的工作。本实验室的计算机将注销所有长时间没有操作的用户，所有尚未保存的文档都会"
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
        const std::pair<int, const LabelGeometry*> lines[] = {
            {kLabel1Id, &at144.topLine}, {kStatusId, &at144.body}, {kTimerId, &at144.bottomLine}};
        bool shrunk = false;
        for (const auto& [id, geometry] : lines) {
            SCOPED_TRACE(id);
            const LOGFONTW font = FontOf(panel.Handle(), id);
            const int height = -font.lfHeight;
            EXPECT_LE(height, geometry->fontHeight);
            EXPECT_GE(height, 12);  // 8 points at 144 DPI
            shrunk = shrunk || height < geometry->fontHeight;
            wchar_t text[1024] = {};
            ::GetWindowTextW(::GetDlgItem(panel.Handle(), id), text, 1024);
            const LineFace face = FaceForText(text, 144, geometry->bold);
            EXPECT_EQ(face.rightToLeft, row.rightToLeft);
            EXPECT_EQ(std::wstring(font.lfFaceName), face.name);
            const UniqueFont made = CreateFaceFont(face, height, geometry->bold);
            const SIZE size = MeasureLineText(made.Get(), text, geometry->rect.Width(), face);
            EXPECT_LE(size.cx, geometry->rect.Width());
            EXPECT_LE(size.cy, geometry->rect.Height());
        }
        EXPECT_TRUE(shrunk) << "the texts were meant to be too long for the lines' own sizes";
    }
}

}  // namespace
}  // namespace dozewarden::win32
