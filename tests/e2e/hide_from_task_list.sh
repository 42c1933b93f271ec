# S:true hides the program from the task list and sets the application's title to "1".
source "$(dirname "$0")/lib.sh"

reset_settings
start_program S:true T:600
# The title is set before the load text.
wait_for "status=Logoff after idle 600 seconds." 3000 "the load text is missing"
expect_value title 1
expect_value visible 0
pass "title \"1\", window hidden"
