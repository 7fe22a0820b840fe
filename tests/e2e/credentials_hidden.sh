#!/usr/bin/env bash
# Passwords stay out of every output, log and event log: typed or read from
# the settings, accepted, refused or failing, or sent to log in to the remote
# console (whose user name is logged as a Warning); and the commands that set
# credentials need full access.
set -u
halvo=$(realpath "$1")
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
export XDG_DATA_HOME=$e2e_temp/data

root=$(new_mod_root)
settings=$root/mods/Halvo/Settings/ServerSettings.con
# A password line with an extra argument fails; the event log is on. The
# server takes a free port, not the default one a demo may hold.
printf '%s\n' 'game.serverInternet 0' 'game.serverDedicated 1' 'game.serverEventLogging 1' \
    'game.serverPassword JoinPwQ7 extraArgZ' 'game.serverReservedPassword ResPw5x' \
    "game.serverPort $(free_ports 1)" >"$settings"
out=$(cd "$root" && printf '%s\n' \
    'admin.enableRemoteConsole admin Pw0rdX7 0' \
    'admin.enableRemoteAdmin Adm1nPw9' \
    'game.serverPassword Typed8Pw' \
    'game.serverPassword' \
    'game.serverPassword Typed8Pw extraArgZ' \
    'alias pw game.serverPassword' \
    'pw Alias7Pw' \
    'Console.access 1' \
    'admin.enableRemoteConsole admin Other9Pw 0' \
    'admin.disableRemoteConsole' \
    'include mods/Halvo/Settings/ServerSettings.con' \
    'echo done' | halvo_console 2>"$e2e_temp/err")
check "exit code" 0 "$?"
check "typed lines echo no password" "> admin.enableRemoteConsole ****
> admin.enableRemoteAdmin ****
> game.serverPassword ****
> game.serverPassword
****
> game.serverPassword ****
Error  (0): game.serverPassword ****" "$(grep -E '^(> (admin\.enable|game\.serverPassword)|\*\*\*\*$|Error  \(0\): game)' <<<"$out" | head -n 7)"
check "alias expansion" "> pw ****
game.serverPassword ****" "$(grep -A1 -x '> pw \*\*\*\*' <<<"$out")"
# At end-user access the credential commands are refused, and the included
# settings file's refused lines show by number alone.
check "credential commands at end-user access" 2 "$(grep -c '^Error : Unauthorised method!$' <<<"$out")"
check "refused settings lines" 5 "$(grep -cE '^Error mods/Halvo/Settings/ServerSettings.con \([0-4]\)$' <<<"$out")"
check "failed settings line at start-up" "Error mods/Halvo/Settings/ServerSettings.con (3)
Error mods/Halvo/Settings/ServerSettings.con: Properties only takes one argument!" \
    "$(grep -m2 -o 'Error mods/Halvo/Settings/ServerSettings.con.*' "$e2e_temp/err")"
check "short remote console password" 1 "$(grep -c 'RemoteConsole password shorter than 8 characters' "$e2e_temp/err")"

# A login to the remote console: the user name is logged at Warning level,
# the password nowhere.
console=$(new_mod_root)
ports=($(free_ports 2))
printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\n' "${ports[0]}" >>"$console/mods/Halvo/Settings/ServerSettings.con"
start_fed "$console"
printf 'admin.enableRemoteConsole admin RcLogin8Pw %s\n' "${ports[1]}" >&"$feed"
if wait_until "initServices" "$console.err" "$pid"; then
    # The login exchange: a 10-byte challenge, then the user and the password,
    # each a u32 length and its bytes XORed with the challenge plus a zero; a verdict byte.
    verdict=$(timeout 20 python3 - "${ports[1]}" admin RcLogin8Pw <<'PY'
import socket, struct, sys
port, user, password = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3].encode()
s = socket.create_connection(("127.0.0.1", port), timeout=10)
def read(n):
    data = b""
    while len(data) < n:
        more = s.recv(n - len(data))
        if not more:
            sys.exit("closed")
        data += more
    return data
challenge = read(10)
def field(text):
    scrambled = bytes(c ^ challenge[i % 10] for i, c in enumerate(text)) + b"\0"
    return struct.pack("<I", len(scrambled)) + scrambled
s.sendall(field(user) + field(password))
print(read(1)[0])
PY
)
    check "remote console login accepted" 1 "$verdict"
    wait_until 'login of "admin" from 127.0.0.1' "$console.err" "$pid" || check "login logged" "yes" "no"
else
    check "remote console started" "yes" "no"
fi
printf 'quit\n' >&"$feed"
exec {feed}>&-
wait_exit "$pid"
check "remote console server exit code" 0 "$?"
check "remote conn user at Warning level" 1 "$(grep -c ': Warning: Io: remote conn user "admin"$' "$console.err")"

logs=("$root"/mods/Halvo/Logs/* "$console"/mods/Halvo/Logs/*)
check "an event log was written" 1 "$(ls "$root"/mods/Halvo/Logs/ev_*.xml 2>/dev/null | wc -l)"
for password in JoinPwQ7 ResPw5x Pw0rdX7 Adm1nPw9 Typed8Pw Alias7Pw Other9Pw RcLogin8Pw; do
    check "no $password in output, logs or event log" "" \
        "$(grep -lF -- "$password" <(printf '%s' "$out") "$e2e_temp/err" "$console.out" "$console.err" "${logs[@]}")"
done

[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
