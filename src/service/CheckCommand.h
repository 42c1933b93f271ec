#pragma once

#include <string>

#include "service/FieldCheck.h"

namespace dozewarden::win32 {

// `dozewarden-service.exe check [--json]`: checks, live on this machine, what the service,
// the installation and the guards promise, prints one line per check (or one JSON
// document), writes one entry with the summary, and returns the exit code: 0 only when
// no check failed.
int RunCheckCommand(bool json);

// The checks themselves, without printing or the entry; installFolder is the folder of
// the two programs ("" for this program's own).
FieldReport CheckThisMachine(const std::wstring& installFolder = {});

// The version of this program's own file.
std::string OwnFileVersion();

// The version of the file's version resource ("1.1.230.0"), "" when it has none.
std::string FileVersion(const std::wstring& path);

}  // namespace dozewarden::win32
