#include "service/GuardIntegrity.h"

#include "text/Text.h"

namespace dozewarden {

std::optional<std::uint32_t> GuardIntegrityFor(std::optional<std::uint32_t> userLevel) {
    if (!userLevel || *userLevel < kIntegrityMedium || *userLevel >= kIntegrityHigh) {
        return std::nullopt;
    }
    return kIntegrityHigh;
}

std::string GuardIntegrityKeptText(const CallFailure& failure) {
    std::string text = failure.call + " returned error " + NumberText(failure.error);
    if (!failure.message.empty()) text += " (" + failure.message + ")";
    return "The service could not start the guards above the integrity level of their "
           "users' programs: " +
           text +
           ". The guards run at their users' level instead and guard as ever, but the "
           "users' programs can send their windows messages as they could before. This "
           "entry is written once per run of the service.";
}

std::string GuardEnvironmentKeptText(const CallFailure& failure) {
    std::string text = failure.call + " returned error " + NumberText(failure.error);
    if (!failure.message.empty()) text += " (" + failure.message + ")";
    return "The service could not make the user's environment for a guard: " + text +
           ". The guard started with the service's own environment variables instead and "
           "guards as ever; its settings come from the user's registry all the same. This "
           "entry is written once per run of the service.";
}

}  // namespace dozewarden
