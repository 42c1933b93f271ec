#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dozewarden::installer {

// The public properties an administrator sets on msiexec's command line. An empty text
// means "not given": Windows Installer does not tell an empty property from a missing one.
struct OptionProperties {
    std::string idleAction = {};  // IDLEACTION, becomes L:
    std::string timeout = {};     // TIMEOUT, becomes T:
    std::string warning = {};     // WARNING, becomes I:
    std::string hide = {};        // HIDE, becomes S:
};

// What follows the quoted program path in the Run value.
struct RunOptions {
    // Each option with a blank before it, e.g. " L:lock T:600"; empty when there is none.
    std::string text;
    // One sentence for each property whose value cannot be used; empty when all can.
    std::vector<std::string> errors;
};

// The options of an existing Run command as property values, so that a repair or an
// upgrade keeps what the administrator chose before. Reads the pieces after the program
// path the way the program does: blank-separated, case-sensitive keys, the later one wins.
OptionProperties OptionsOfRunCommand(std::string_view runCommand);

// Checks each given property and composes the options in the order L, T, I, S. A property
// that is not given keeps the earlier option, when that one is usable; an earlier option
// that is not is dropped, as it is no choice of this install.
RunOptions ComposeRunOptions(const OptionProperties& given, const OptionProperties& earlier);

}  // namespace dozewarden::installer
