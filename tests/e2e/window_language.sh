# The default warning in the language of the environment: LC_ALL on the program's Wine
# command sets Wine's display language (LANG alone did not here). Argument: de, ja, ru,
# pl, ar or en. The texts are read through the window, the countdown at 21, 5, 2 and 1
# seconds (where the languages' plural forms differ most; every language's forms are
# checked in the core tests), and a screenshot stays in the artifacts to be looked at.
# (Wine's trace shows only the start of the settings entry; the Win32 tests read its
# language line.)
source "$(dirname "$0")/lib.sh"

language=${1:?language}
timeout_s=22
warning_s=21
case "$language" in
    de)
        locale=de_DE.UTF-8
        caption='!!! ACHTUNG !!!'
        load="Abmeldung nach $timeout_s Sekunden Leerlauf."
        message='Sie werden abgemeldet, wenn die Zeit abgelaufen ist.'
        timer() {
            case $1 in
                1) echo "Noch $1 Sekunde auf $2" ;;
                *) echo "Noch $1 Sekunden auf $2" ;;
            esac
        }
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
        load="Выход из системы после $timeout_s секунд бездействия."
        message='Когда время истечёт, будет выполнен выход из системы.'
        timer() {
            case $1 in
                1 | 21) echo "Осталась $1 секунда на компьютере $2" ;;
                2) echo "Осталось $1 секунды на компьютере $2" ;;
                *) echo "Осталось $1 секунд на компьютере $2" ;;
            esac
        }
        ;;
    pl)
        locale=pl_PL.UTF-8
        caption='!!! UWAGA !!!'
        load="Wylogowanie po $timeout_s sekundach bezczynności."
        message='Po upływie czasu nastąpi wylogowanie.'
        timer() {
            case $1 in
                1) echo "Pozostała $1 sekunda na komputerze $2" ;;
                2) echo "Pozostały $1 sekundy na komputerze $2" ;;
                *) echo "Pozostało $1 sekund na komputerze $2" ;;
            esac
        }
        ;;
    ar)
        locale=ar_SA.UTF-8
        caption='!!! تحذير !!!'
        load="تسجيل الخروج بعد $timeout_s ثانية من الخمول."
        message='سيتم تسجيل خروجك عند انتهاء الوقت.'
        timer() {
            case $1 in
                2) echo "يتبقى $1 ثانيتان على $2" ;;
                5) echo "يتبقى $1 ثوان على $2" ;;
                *) echo "يتبقى $1 ثانية على $2" ;;
            esac
        }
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

wait_for visible 5000 "the warning did not appear"
computer=$(probe_value computer)
expect_value label1 "$caption"
expect_value status "$message"
pass "warning: '$(probe_value status)'"
for seconds in 21 5 2 1; do
    wait_for "timer=$(timer "$seconds" "$computer")" $(((warning_s - seconds + 3) * 1000)) \
        "the bottom line at $seconds is not '$(timer "$seconds" "$computer")'"
    pass "at $seconds: '$(probe_value timer)'"
    if [ "$seconds" = 5 ]; then
        screenshot "$artifacts/warning-$language.png"
        pass "screenshot: $artifacts/warning-$language.png"
    fi
done

kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
