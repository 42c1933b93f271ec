#include "language/ShownTexts.h"

#include "session/ActionTable.h"
#include "text/Text.h"

namespace dozewarden {

namespace {

struct TextsOf {
    std::string_view word;
    TextId message;
    TextId failure;  // kCount: the action cannot be refused
};
constexpr TextsOf kActionTexts[] = {
    {"lock", TextId::kMessageLock, TextId::kLockFailed},
    {"logout", TextId::kMessageLogout, TextId::kLogoutFailed},
    {"nothing", TextId::kMessageNothing, TextId::kCount},
    {"reboot", TextId::kMessageReboot, TextId::kRebootFailed},
    {"shutdown", TextId::kMessageShutdown, TextId::kShutdownFailed},
    {"disconnect", TextId::kMessageDisconnect, TextId::kDisconnectFailed},
};

const TextsOf* TextsOfAction(std::string_view actionWord) {
    for (const TextsOf& texts : kActionTexts) {
        if (texts.word == actionWord) return &texts;
    }
    return nullptr;
}

// The action whose built-in message the settings hold. Only the source decides whether
// the message is built in: by default it is the default action's; the command line
// has no text of its own to give, only an action word (L:) that brings that action's
// message, which is then the settings' message, word for word.
const ActionDefinition* BuiltInMessageAction(const Settings& settings,
                                             const SettingsSources& sources) {
    switch (sources.WarningMessage) {
        case SettingSource::kDefault:
            return &DefaultAction();
        case SettingSource::kCommandLine:
            for (const ActionDefinition& action : kActions) {
                if (action.warningMessage == settings.WarningMessage) return &action;
            }
            return nullptr;
        case SettingSource::kRegistry:
        case SettingSource::kUserPolicy:
        case SettingSource::kComputerPolicy:
            break;
    }
    return nullptr;
}

}  // namespace

TextId MessageTextFor(std::string_view actionWord) {
    const TextsOf* texts = TextsOfAction(actionWord);
    return texts ? texts->message : TextId::kCount;
}

TextId FailureTextFor(std::string_view actionWord) {
    const TextsOf* texts = TextsOfAction(actionWord);
    return texts ? texts->failure : TextId::kCount;
}

std::string WithFailureLine(std::string_view message, std::string_view failureLine) {
    std::string body(message);
    if (!body.empty()) body += "\r\n";
    body += failureLine;
    return body;
}

void ShownTexts::Apply(const Settings& settings, const SettingsSources& sources) {
    caption_ = sources.WarningCaption == SettingSource::kDefault
                   ? std::string(language_->Text(TextId::kCaption))
                   : settings.WarningCaption;
    const ActionDefinition* action = BuiltInMessageAction(settings, sources);
    const TextId text = action ? MessageTextFor(action->word) : TextId::kCount;
    message_ = text == TextId::kCount ? settings.WarningMessage : std::string(language_->Text(text));
}

std::string ShownTexts::SecondsRemaining(std::int64_t seconds,
                                         std::string_view computerName) const {
    return FillText(language_->Text(CountTextId::kSecondsRemaining, seconds),
                    {{"seconds", NumberText(seconds)}, {"computer", computerName}});
}

std::string ShownTexts::IdleSeconds(std::int32_t seconds) const {
    return FillText(language_->Text(CountTextId::kIdleSeconds, seconds),
                    {{"seconds", NumberText(seconds)}});
}

std::string ShownTexts::UserActive() const {
    return std::string(language_->Text(TextId::kUserActive));
}

std::string ShownTexts::IdleEnded(std::string_view dateTimeText) const {
    return FillText(language_->Text(TextId::kIdleEnded), {{"datetime", dateTimeText}});
}

std::string ShownTexts::DeclaredIdle(std::string_view dateTimeText, std::int32_t seconds) const {
    return FillText(language_->Text(CountTextId::kDeclaredIdle, seconds),
                    {{"datetime", dateTimeText}, {"seconds", NumberText(seconds)}});
}

std::string ShownTexts::LoadText(std::int64_t timeoutSeconds) const {
    return FillText(language_->Text(CountTextId::kLoadText, timeoutSeconds),
                    {{"seconds", NumberText(timeoutSeconds)}});
}

std::string ShownTexts::DisplayHeld() const {
    return std::string(language_->Text(TextId::kDisplayHeld));
}

std::string ShownTexts::HeldOff() const { return std::string(language_->Text(TextId::kHeldOff)); }

std::string ShownTexts::ActionFailed(std::string_view actionWord) const {
    const TextId failure = FailureTextFor(actionWord);
    const std::string_view tryingAgain = language_->Text(TextId::kTryingAgain);
    if (failure == TextId::kCount) return std::string(tryingAgain);
    std::string line(language_->Text(failure));
    // Chinese and Japanese set no blank after their full stop.
    if (!line.ends_with("\u3002")) line += ' ';
    line += tryingAgain;
    return line;
}

}  // namespace dozewarden
