#include "window/WarningScreens.h"

#include "common/SystemMessage.h"
#include "common/WideText.h"

namespace dozewarden::win32 {
namespace {

constexpr WarningLine kLines[] = {WarningLine::top, WarningLine::body, WarningLine::bottom};

std::size_t IndexOf(WarningLine line) { return static_cast<std::size_t>(line); }

}  // namespace

WarningScreens::WarningScreens(HINSTANCE instance, MonitorSource& monitors, HWND owner)
    : instance_(instance), monitors_(monitors), owner_(owner) {}

std::optional<CallFailure> WarningScreens::Measure() {
    const std::vector<WarningGeometry> geometries = WarningGeometriesFor(monitors_.Monitors());
    std::vector<std::unique_ptr<WarningPanel>> panels;
    panels.reserve(geometries.size());
    std::size_t reused = 0;
    std::optional<CallFailure> windowFailure;
    for (const WarningGeometry& geometry : geometries) {
        // The windows already there move to the new places; more monitors need more.
        if (reused < panels_.size()) {
            std::unique_ptr<WarningPanel> panel = std::move(panels_[reused++]);
            if (panel->Geometry() == geometry || panel->Relayout(geometry)) {
                panels.push_back(std::move(panel));
                continue;
            }
        }
        auto panel = std::make_unique<WarningPanel>(instance_, geometry, owner_);
        if (!fontFailure_) {
            fontFailure_ = panel->FontFailure();
        }
        if (panel->Loaded()) {
            Dress(*panel);
            panels.push_back(std::move(panel));
        } else if (!windowFailure) {
            windowFailure = panel->WindowFailure();
        }
    }
    // The windows of monitors that are gone are destroyed here, with the old list.
    panels_ = std::move(panels);
    // A monitor without a warning leaves the others; without any, the next show tries again.
    measured_ = !panels_.empty();
    if (panels_.empty()) {
        return windowFailure ? windowFailure
                             : CallFailure{"EnumDisplayMonitors", ERROR_INVALID_MONITOR_HANDLE,
                                           SystemMessage(ERROR_INVALID_MONITOR_HANDLE)};
    }
    return std::nullopt;
}

// Gives a new panel what the others show.
void WarningScreens::Dress(WarningPanel& panel) const {
    panel.SetLanguageTag(languageTag_);
    panel.SetRightToLeft(rightToLeft_);
    for (const WarningLine line : kLines) {
        panel.SetText(line, texts_[IndexOf(line)]);
    }
    ::SetWindowTextW(panel.Handle(), ToWide(title_).c_str());
    panel.SetColours(colours_);
    panel.SetFlashPhase(flashPhase_);
    if (topMost_) {
        panel.MakeTopMost();
    }
    if (visible_) {
        panel.Show();
    }
}

void WarningScreens::SetLanguageTag(const std::string& tag) {
    languageTag_ = tag;
    for (const auto& panel : panels_) {
        panel->SetLanguageTag(tag);
    }
}

void WarningScreens::SetRightToLeft(bool rightToLeft) {
    rightToLeft_ = rightToLeft;
    for (const auto& panel : panels_) {
        panel->SetRightToLeft(rightToLeft);
    }
}

void WarningScreens::SetText(WarningLine line, const std::string& text) {
    texts_[IndexOf(line)] = text;
    for (const auto& panel : panels_) {
        panel->SetText(line, text);
    }
}

void WarningScreens::WriteTexts() {
    for (const auto& panel : panels_) {
        panel->WriteTexts();
    }
}

void WarningScreens::SetColours(const WindowColours& colours) {
    colours_ = colours;
    flashPhase_ = 0;
    for (const auto& panel : panels_) {
        panel->SetColours(colours);
    }
}

void WarningScreens::SetFlashPhase(int phase) {
    flashPhase_ = phase;
    for (const auto& panel : panels_) {
        panel->SetFlashPhase(phase);
    }
}

void WarningScreens::SetTitle(const std::string& title) {
    title_ = title;
    for (const auto& panel : panels_) {
        ::SetWindowTextW(panel->Handle(), ToWide(title).c_str());
    }
}

void WarningScreens::Show() {
    if (!measured_) {
        Measure();
    }
    visible_ = true;
    for (const auto& panel : panels_) {
        panel->Show();
    }
}

void WarningScreens::Hide() {
    visible_ = false;
    for (const auto& panel : panels_) {
        panel->Hide();
    }
}

void WarningScreens::MakeTopMost() {
    topMost_ = true;
    for (const auto& panel : panels_) {
        panel->MakeTopMost();
    }
}

void WarningScreens::MakeNotTopMost() {
    topMost_ = false;
    for (const auto& panel : panels_) {
        panel->MakeNotTopMost();
    }
}

void WarningScreens::DisplaysChanged() {
    measured_ = false;
    if (visible_) {
        Measure();
    }
}

}  // namespace dozewarden::win32
