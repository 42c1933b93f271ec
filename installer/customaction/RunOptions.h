#pragma once

#include <optional>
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

// What follows the quoted program path in the guards' command line.
struct RunOptions {
    // Each option with a blank before it, e.g. " L:lock T:600"; empty when there is none.
    std::string text;
    // One sentence for each property whose value cannot be used; empty when all can.
    std::vector<std::string> errors;
    // One sentence per option saying where its value came from, or why there is none,
    // for the install log.
    std::vector<std::string> decisions;
};

// The text the program takes its options from when it is started with this command line:
// what its start-up code hands wWinMain. The program path ends at the first character up
// to U+0020 (tabs and control characters included) outside double quotes; the white space
// after it is skipped too.
std::string_view ArgumentsOfCommand(std::string_view commandLine);

// The options of an existing Run command as property values, so that a repair or an
// upgrade keeps what the program did with them. The arguments go through the program's
// own command-line reading; each setting an option set is given in the form the install
// writes (the action word, decimal seconds, true or false), the others stay empty.
OptionProperties OptionsOfRunCommand(std::string_view runCommand);

// Checks each given property and composes the options in the order L, T, I, S. A property
// that is not given keeps the earlier option, when that one is usable; an earlier option
// that is not is dropped, as it is no choice of this install.
RunOptions ComposeRunOptions(const OptionProperties& given, const OptionProperties& earlier);

// Why the install folder may not hold the program, or nothing when it may. The service runs
// the programs of its folder as LocalSystem, so the folder must be one that standard users
// cannot write: a folder inside Program Files, whose permissions let users read and run but
// never write. Both paths as Windows Installer gives them (directory properties end with a
// backslash); their parts compare without regard to ASCII case. A path with "." or ".."
// parts, or one that does not begin with a drive letter, is refused: it may lead anywhere.
std::optional<std::string> InstallFolderProblem(std::string_view installFolder,
                                                std::string_view programFiles);

}  // namespace dozewarden::installer
