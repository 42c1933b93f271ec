#include <gtest/gtest.h>

#include <string>

#include "settings/Settings.h"
#include "window/WindowColours.h"

namespace dozewarden {
namespace {

constexpr ColourNumber kWhite = 0xFFFFFF;
constexpr ColourNumber kRed170 = 0x0000AA;  // red in the lowest byte
constexpr ColourNumber kBlue170 = 0xAA0000;

TEST(ColoursFromSettings, DefaultsAreWhiteOnBlueAboveRedOnWhiteAboveWhiteOnRed) {
    const WindowColours colours = ColoursFromSettings(Settings{});
    EXPECT_EQ(colours.topLine, (LabelColours{.text = kWhite, .back = kBlue170}));
    EXPECT_EQ(colours.body, (LabelColours{.text = kRed170, .back = kWhite}));
    EXPECT_EQ(colours.bottomLine, (LabelColours{.text = kWhite, .back = kRed170}));
}

TEST(ColoursFromSettings, ReadsHexAsBlueGreenRedAndKeepsTwentyFourBits) {
    struct Row {
        std::string text;
        ColourNumber colour;
    };
    const Row rows[] = {
        {"&H0000FF", 0x0000FF},  // the registry's ff0000 (red, green, blue): pure red
        {"&HFF0000", 0xFF0000},  // pure blue
        {"&h00ff00", 0x00FF00},   {"255", 0x0000FF},
        {"&HFFFFFFFF", 0xFFFFFF},  // -1 as 32 bits; the top byte is not a colour
        {"-1", 0xFFFFFF},         {"16777216", 0x000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Settings settings;
        settings.TopLineBackColor = row.text;
        EXPECT_EQ(ColoursFromSettings(settings).topLine.back, row.colour);
    }
}

TEST(ColoursFromSettings, TextThatIsNoNumberGivesThatFieldsDefault) {
    const WindowColours defaults = ColoursFromSettings(Settings{});
    // Each field on its own, so a fallback to a neighbour's default shows up.
    struct Field {
        const char* name;
        std::string Settings::*text;
    };
    const Field fields[] = {
        {"BodyBackColor", &Settings::BodyBackColor},
        {"BodyForeColor", &Settings::BodyForeColor},
        {"BotLineBackColor", &Settings::BotLineBackColor},
        {"BotLineForeColor", &Settings::BotLineForeColor},
        {"TopLineBackColor", &Settings::TopLineBackColor},
        {"TopLineForeColor", &Settings::TopLineForeColor},
    };
    for (const Field& field : fields) {
        // What a non-hexadecimal registry colour such as "zz0000" turns into.
        for (const char* text : {"&H0000zz", "&H00GG00", "red"}) {
            SCOPED_TRACE(testing::Message() << field.name << " = '" << text << "'");
            Settings settings;
            settings.*field.text = text;
            EXPECT_EQ(ColoursFromSettings(settings), defaults);
        }
    }
}

TEST(FlashColoursFor, PhaseOneInvertsTopAndBottomLinesOnly) {
    const WindowColours colours{
        .topLine = {.text = 1, .back = 2},
        .body = {.text = 3, .back = 4},
        .bottomLine = {.text = 5, .back = 6},
    };
    const FlashColours loaded = FlashColoursFor(colours, 0);
    EXPECT_EQ(loaded.topLine, colours.topLine);
    EXPECT_EQ(loaded.bottomLine, colours.bottomLine);

    const FlashColours inverted = FlashColoursFor(colours, 1);
    EXPECT_EQ(inverted.topLine, (LabelColours{.text = 2, .back = 1}));
    EXPECT_EQ(inverted.bottomLine, (LabelColours{.text = 6, .back = 5}));
}

}  // namespace
}  // namespace dozewarden
