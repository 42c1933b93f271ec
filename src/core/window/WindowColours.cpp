#include "window/WindowColours.h"

#include "text/Text.h"

namespace dozewarden {

namespace {

constexpr ColourNumber kColourMask = 0x00FF'FFFF;

// A colour text as a colour number. A text that is no number (a registry colour with
// non-hexadecimal digits) falls back to the same field's default rather than to black.
ColourNumber Colour(const Settings& settings, std::string Settings::*field) {
    static const Settings defaults;
    std::optional<std::int32_t> number = TextToNumber(settings.*field);
    if (!number) {
        number = TextToNumber(defaults.*field);
    }
    // Only the low 24 bits are blue, green and red; "&HFFFFFFFF" or "-1" is white.
    return static_cast<ColourNumber>(number.value_or(0)) & kColourMask;
}

LabelColours Inverted(const LabelColours& colours) {
    return {.text = colours.back, .back = colours.text};
}

}  // namespace

WindowColours ColoursFromSettings(const Settings& settings) {
    return {
        .topLine = {.text = Colour(settings, &Settings::TopLineForeColor),
                    .back = Colour(settings, &Settings::TopLineBackColor)},
        .body = {.text = Colour(settings, &Settings::BodyForeColor),
                 .back = Colour(settings, &Settings::BodyBackColor)},
        .bottomLine = {.text = Colour(settings, &Settings::BotLineForeColor),
                       .back = Colour(settings, &Settings::BotLineBackColor)},
    };
}

FlashColours FlashColoursFor(const WindowColours& colours, int flashPhase) {
    if (flashPhase == 0) {
        return {.topLine = colours.topLine, .bottomLine = colours.bottomLine};
    }
    return {.topLine = Inverted(colours.topLine), .bottomLine = Inverted(colours.bottomLine)};
}

}  // namespace dozewarden
