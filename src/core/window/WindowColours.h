#pragma once

#include <cstdint>

#include "settings/Settings.h"

namespace dozewarden {

// A colour number 0x00BBGGRR.
using ColourNumber = std::uint32_t;

struct LabelColours {
    ColourNumber text = 0;
    ColourNumber back = 0;
    bool operator==(const LabelColours&) const = default;
};

// The three labels' colours as the settings give them; a colour text that is no
// number gives that colour's default.
struct WindowColours {
    LabelColours topLine;     // Label1
    LabelColours body;        // lblStatus
    LabelColours bottomLine;  // lblTimer
    bool operator==(const WindowColours&) const = default;
};

WindowColours ColoursFromSettings(const Settings& settings);

// Colours of the two flashing lines in a phase: 0 as loaded, 1 inverted.
struct FlashColours {
    LabelColours topLine;
    LabelColours bottomLine;
};
FlashColours FlashColoursFor(const WindowColours& colours, int flashPhase);

}  // namespace dozewarden
