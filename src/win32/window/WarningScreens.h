#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/WindowsApi.h"
#include "session/SessionControl.h"
#include "window/MonitorSource.h"
#include "window/WarningPanel.h"
#include "window/WindowColours.h"

namespace dozewarden::win32 {

// The warning on every monitor: one panel per monitor, each centred on that monitor's
// work area at its DPI, all with the same texts, colours, flash phase and topmost state,
// shown and hidden together. The monitors are measured when asked (the program does at
// start-up) or else when the first warning shows, and again before the next one after
// the displays changed.
class WarningScreens {
public:
    // Panels are owned by owner (may be null), which must outlive this object.
    WarningScreens(HINSTANCE instance, MonitorSource& monitors, HWND owner = nullptr);
    WarningScreens(const WarningScreens&) = delete;
    WarningScreens& operator=(const WarningScreens&) = delete;

    // Measures the monitors and makes their warnings now. Returns the failure when not
    // one warning window could be made.
    std::optional<CallFailure> Measure();
    // The first font that could not be made, in any warning so far.
    const std::optional<CallFailure>& FontFailure() const { return fontFailure_; }

    // Texts set while no warning shows reach the windows when they show (or with
    // WriteTexts): nobody sees them before, though asking a line for its text tells it.
    void SetText(WarningLine line, const std::string& text);
    void WriteTexts();
    void SetColours(const WindowColours& colours);
    void SetFlashPhase(int phase);
    void SetTitle(const std::string& title);
    // Every warning reads from the right (the window's language is written so).
    void SetRightToLeft(bool rightToLeft);
    void SetLanguageTag(const std::string& tag);

    // Shows every warning, without activating any; measures the monitors first when
    // they have not been measured since the displays last changed.
    void Show();
    void Hide();
    void MakeTopMost();
    void MakeNotTopMost();

    // The displays changed (a monitor added or removed, a resolution or arrangement
    // changed): measure again before the next warning shows, or at once if one is up.
    void DisplaysChanged();

    bool Visible() const { return visible_; }
    // The panels as last measured, the primary monitor's first (none before the first
    // Show()); only those whose window could be made.
    std::size_t Count() const { return panels_.size(); }
    WarningPanel& Panel(std::size_t index) { return *panels_.at(index); }

private:
    void Dress(WarningPanel& panel) const;

    HINSTANCE instance_;
    MonitorSource& monitors_;
    HWND owner_;
    std::vector<std::unique_ptr<WarningPanel>> panels_;
    bool measured_ = false;
    std::optional<CallFailure> fontFailure_;

    std::array<std::string, 3> texts_;
    std::string title_ = "Dozewarden";
    WindowColours colours_;
    int flashPhase_ = 0;
    bool visible_ = false;
    bool topMost_ = false;
    bool rightToLeft_ = false;
    std::string languageTag_;
};

}  // namespace dozewarden::win32
