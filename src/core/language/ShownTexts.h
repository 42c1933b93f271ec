#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "language/WindowTexts.h"
#include "settings/Settings.h"
#include "settings/SettingsSources.h"

namespace dozewarden {

// The texts the warning window shows, in one language. The caption and the message are
// the settings' own where someone configured them, shown exactly as configured; where
// they hold their built-in values they are said in this language.
class ShownTexts {
public:
    // English: the program's own wording, as the settings hold it.
    ShownTexts() = default;
    explicit ShownTexts(const WindowLanguage& language) : language_(&language) {}

    const WindowLanguage& Language() const { return *language_; }

    // Takes the caption and the message of the settings in effect; sources says which of
    // them someone configured.
    void Apply(const Settings& settings, const SettingsSources& sources);
    const std::string& Caption() const { return caption_; }
    const std::string& Message() const { return message_; }

    std::string SecondsRemaining(std::int64_t seconds, std::string_view computerName) const;
    std::string IdleSeconds(std::int32_t seconds) const;
    std::string UserActive() const;
    std::string IdleEnded(std::string_view dateTimeText) const;
    std::string DeclaredIdle(std::string_view dateTimeText, std::int32_t seconds) const;
    std::string LoadText(std::int64_t timeoutSeconds) const;
    std::string DisplayHeld() const;
    std::string HeldOff() const;
    // What Windows refused, for the action word whose session end was asked for, and that
    // it is tried again: plain words, without the call or its error, which the entry has.
    std::string ActionFailed(std::string_view actionWord) const;

private:
    const WindowLanguage* language_ = &EnglishTexts();
    std::string caption_{EnglishTexts().Text(TextId::kCaption)};
    std::string message_{EnglishTexts().Text(TextId::kMessageLogout)};
};

// The text of a message for an action word; kCount for a word that is no action.
TextId MessageTextFor(std::string_view actionWord);

// The text that says Windows refused an action word's action; kCount for "nothing" and
// for a word that is no action.
TextId FailureTextFor(std::string_view actionWord);

// The body while Windows refuses the action: the message as it stands, the one the user
// was warned with, and below it the line that says what was refused.
std::string WithFailureLine(std::string_view message, std::string_view failureLine);

}  // namespace dozewarden
