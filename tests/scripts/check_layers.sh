#!/usr/bin/env bash
# scripts/check-layers.pl on small trees of its own: a tree whose core folders only
# include downwards passes; a planted loop between two core folders, an include from
# the core into a program, one from the service into the guard's own folders and one
# from the shared Win32 code into the guard's each fail, naming the include that makes
# the fault.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "${@:2}" >"$tree/$1"; }
check() { perl "$root/scripts/check-layers.pl" "$tree" 2>&1; }
fail() { echo "FAIL: $*"; echo "--- output:"; echo "$output"; exit 1; }

put core/text/Text.h '#pragma once'
put core/settings/Settings.h '#include "text/Text.h"'
put core/idle/IdlePeriod.cpp '#include "settings/Settings.h"' '#include "idle/IdlePeriod.h"'
put core/idle/IdlePeriod.h '#include <string>'
put win32/common/Handles.h '#pragma once'
put win32/window/frmMain.cpp '#include "common/Handles.h"' '#include "idle/IdlePeriod.h"'
put service/GuardService.cpp '#include "common/Handles.h"' '#include "settings/Settings.h"' '#include "generated.h"'

output=$(check) || fail "a tree without a fault is refused"

put core/text/Text.h '#include "idle/IdlePeriod.h"'
if output=$(check); then fail "a loop between core folders passes"; fi
grep -q 'a loop between core/idle, core/settings, core/text' <<<"$output" || fail "the loop is not named"
grep -q 'core/text -> core/idle: core/text/Text.h includes "idle/IdlePeriod.h"' <<<"$output" ||
    fail "the include that closes the loop is not named"
put core/text/Text.h '#pragma once'

put core/settings/Settings.h '#include "common/Handles.h"'
mkdir -p "$tree/core/common" && cp "$tree/win32/common/Handles.h" "$tree/core/common/Handles.h"
output=$(check) || fail "a core header of the core's own common folder is refused"
rm -r "$tree/core/common"
put win32/window/Panel.h '#pragma once'
put core/settings/Settings.h '#include "../../win32/window/Panel.h"'
if output=$(check); then fail "the core reaching a program passes"; fi
grep -q 'the core reaches a program: core/settings/Settings.h' <<<"$output" || fail "not named"
put core/settings/Settings.h '#include "text/Text.h"'

put service/GuardStarter.cpp '#include "window/Panel.h"'
if output=$(check); then fail "the service reaching the guard's window code passes"; fi
grep -q "the service reaches the guard's own code: service/GuardStarter.cpp" <<<"$output" ||
    fail "not named"
put service/GuardStarter.cpp '#include "common/Handles.h"'

# Shared code that reaches the guard's folders takes the service there with it.
put win32/startup/MessageLoop.h '#pragma once'
put win32/common/Watch.h '#include "startup/MessageLoop.h"'
if output=$(check); then fail "the shared code reaching the guard's start-up code passes"; fi
grep -q "the shared Win32 code reaches the guard's own code: win32/common/Watch.h" <<<"$output" ||
    fail "not named"
echo "PASS"
