#include "language/ShownTexts.h"

#include "session/ActionTable.h"
#include "settings/Text.h"

namespace dozewarden {

namespace {

struct MessageOf {
    std::string_view word;
    TextId text;
};
constexpr MessageOf kMessages[] = {
    {"lock", TextId::kMessageLock},       {"logout", TextId::kMessageLogout},
    {"nothing", TextId::kMessageNothing}, {"reboot", TextId::kMessageReboot},
    {"shutdown", TextId::kMessageShutdown}, {"disconnect", TextId::kMessageDisconnect},
};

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
    for (const MessageOf& message : kMessages) {
        if (message.word == actionWord) return message.text;
    }
    return TextId::kCount;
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
    return FillText(language_->Text(TextId::kSecondsRemaining),
                    {{"seconds", NumberText(seconds)}, {"computer", computerName}});
}

std::string ShownTexts::IdleSeconds(std::int32_t seconds) const {
    return FillText(language_->Text(TextId::kIdleSeconds), {{"seconds", NumberText(seconds)}});
}

std::string ShownTexts::UserActive() const {
    return std::string(language_->Text(TextId::kUserActive));
}

std::string ShownTexts::IdleEnded(std::string_view dateTimeText) const {
    return FillText(language_->Text(TextId::kIdleEnded), {{"datetime", dateTimeText}});
}

std::string ShownTexts::DeclaredIdle(std::string_view dateTimeText, std::int32_t seconds) const {
    return FillText(language_->Text(TextId::kDeclaredIdle),
                    {{"datetime", dateTimeText}, {"seconds", NumberText(seconds)}});
}

std::string ShownTexts::LoadText(std::int64_t timeoutSeconds) const {
    return FillText(language_->Text(TextId::kLoadText), {{"seconds", NumberText(timeoutSeconds)}});
}

std::string ShownTexts::DisplayHeld() const {
    return std::string(language_->Text(TextId::kDisplayHeld));
}

std::string ShownTexts::HeldOff() const { return std::string(language_->Text(TextId::kHeldOff)); }

std::string ShownTexts::ActionFailed(std::string_view actionWord,
                                     const CallFailure& failure) const {
    return FillText(language_->Text(TextId::kActionFailed),
                    {{"action", actionWord},
                     {"call", failure.call},
                     {"error", std::to_string(failure.error)}});
}

}  // namespace dozewarden
