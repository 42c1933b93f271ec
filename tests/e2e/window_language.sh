# The default warning in the language of the environment: LC_ALL on the program's Wine
# command sets Wine's display language (LANG alone did not here). Argument: de, ja, ru
# or en. The texts are read through the window, and a screenshot stays in the artifacts to
# be looked at. (Wine's trace shows only the start of the settings entry; the Win32 tests
# read its language line.)
source "$(dirname "$0")/lib.sh"

language=${1:?language}
timeout_s=7
warning_s=4
case "$language" in
    de)
        locale=de_DE.UTF-8
        caption='!!! ACHTUNG !!!'
        load="Abmeldung nach $timeout_s Sekunden Leerlauf."
        message='Sie werden abgemeldet, wenn die Zeit abgelaufen ist.'
        timer() { echo "Noch $1 Sekunden auf $2"; }
        ;;
    ja)
        locale=ja_JP.UTF-8
        caption='警告'
        load="$timeout_s 秒間操作がないとサインアウトします。"
        message='時間切れになると、サインアウトされます。'
        timer() { echo "$2 の残り時間：$1 秒"; }
        ;;
    ru)
        locale=ru_RU.UTF-8
        caption='!!! ВНИМАНИЕ !!!'
        load="Выход из системы после $timeout_s с бездействия."
        message='Когда время истечёт, будет выполнен выход из системы.'
        timer() { echo "Осталось $1 с на компьютере $2"; }
        ;;
    en)
        locale=C.UTF-8
        caption='!!! WARNING !!!'
        load="Logoff after idle $timeout_s seconds."
        message='You will be logged out when the timer expires.'
        timer() { echo "$1 seconds remaining on $2"; }
        ;;
    *) fail "no such language: $language" ;;
esac

reset_settings
LC_ALL=$locale start_program "T:$timeout_s" "I:$warning_s"
wait_for "status=$load" 3000 "the load text is not '$load'"
expect_value label1 "$caption"
pass "loaded with '$caption' / '$load'"

wait_for visible $(((timeout_s - warning_s + 3) * 1000)) "the warning did not appear"
computer=$(probe_value computer)
expect_value label1 "$caption"
expect_value status "$message"
wait_for "timer=$(timer $((warning_s - 1)) "$computer")" 2500 "the bottom line is not in $language"
pass "warning: '$(probe_value status)' / '$(probe_value timer)'"
sleep 0.3
screenshot "$artifacts/warning-$language.png"
pass "screenshot: $artifacts/warning-$language.png"

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
