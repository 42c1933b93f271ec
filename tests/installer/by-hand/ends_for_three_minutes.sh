#!/usr/bin/env bash
# By hand, not in CI (it takes about twelve minutes): ends_at_any_pace.sh with each phase's
# ends going on for three minutes; besides the action within its bound, every minute of
# ends every 3 s and every second has its entry 1055.
#   DOZEWARDEN_MSI_PREFIX=/tmp/prefix bash tests/installer/by-hand/ends_for_three_minutes.sh \
#       MSI NEXT_MSI MESSAGE_CHECK INSTALLED_PRODUCTS FILE_VERSION ICON_CHECK UPGRADE_CODE
# (the arguments of the other installer tests; see tests/installer/CMakeLists.txt).
DOZEWARDEN_ENDS_FOR_MS=180000 exec bash "$(dirname "$0")/../ends_at_any_pace.sh" "$@"
