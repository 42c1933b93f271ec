#include "settings/SettingsSources.h"

namespace dozewarden {

std::string_view SourceName(SettingSource source) {
    switch (source) {
        case SettingSource::kCommandLine:
            return "command line";
        case SettingSource::kRegistry:
            return "registry";
        case SettingSource::kUserPolicy:
            return "user policy";
        case SettingSource::kComputerPolicy:
            return "computer policy";
        case SettingSource::kDefault:
            break;
    }
    return "default";
}

}  // namespace dozewarden
