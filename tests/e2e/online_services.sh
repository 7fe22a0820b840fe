#!/usr/bin/env bash
# The lobby chat and the version check against stand-ins of our own on
# 127.0.0.1 (chat_standin.py, version_standin.py), named by the registry
# file's ListingChat and ListingVersionService. Two chat users (chat_probe,
# through the lobby's ChatSession) meet in #halvo, each lists the other, one
# line reaches the other and both say QUIT. +checkForAvailablePatch writes
# PatchAvailable from the service's answer (followed through a redirection
# and a chunked body), +checkForPatch reports an offered patch without
# opening or running it, and without the setting both only warn.
set -u

halvo=$(realpath "$1")
probe=${HALVO_CHAT_PROBE:-$(dirname "$halvo")/../tests/chat_probe}
source "$(dirname "$0")/check.bash"
source "$(dirname "$0")/fixture.bash"
here=$(dirname "$0")
export XDG_DATA_HOME=$e2e_temp/data
registry="$XDG_DATA_HOME/Tidewar Halvo/registry.cfg"
mkdir -p "$(dirname "$registry")"
trap '' PIPE

read -r chat web < <(free_ports 2)
python3 "$here/chat_standin.py" "$chat" "$e2e_temp/chat.log" 60 >"$e2e_temp/chat.out" 2>&1 &
chat_pid=$!
printf '{}' >"$e2e_temp/table.json"
python3 "$here/version_standin.py" "$web" "$e2e_temp/table.json" "$e2e_temp/web.log" 60 >"$e2e_temp/web.out" 2>&1 &
web_pid=$!
wait_for "listening $chat" "$e2e_temp/chat.out" "$chat_pid" || check "chat stand-in" "listening" "(not)"
wait_for "listening $web" "$e2e_temp/web.out" "$web_pid" || check "version stand-in" "listening" "(not)"

# Ann is in the channel before Bob comes; she speaks once she sees him and
# leaves after him.
printf 'ListingChat=127.0.0.1:%s\n' "$chat" >"$registry"
"$probe" Ann '#halvo' Bob 'hello from Ann' >"$e2e_temp/ann.out" 2>"$e2e_temp/ann.err" &
ann=$!
wait_for "users #halvo: Ann" "$e2e_temp/ann.out" "$ann" || check "Ann in #halvo" "yes" "no"
timeout 30 "$probe" Bob '#halvo' Ann >"$e2e_temp/bob.out" 2>"$e2e_temp/bob.err"
check "Bob's exit code" 0 "$?"
wait_exit "$ann" 30
check "Ann's exit code" 0 "$?"
check "Ann" "connected Ann
entered #halvo
users #halvo: Ann
users #halvo: Ann Bob
said hello from Ann
Bob quit
left" "$(cat "$e2e_temp/ann.out")"
check "Bob" "connected Bob
entered #halvo
users #halvo: Ann Bob
message Ann: hello from Ann
left" "$(cat "$e2e_temp/bob.out")"
has_lines "the chat server's log" "$e2e_temp/chat.log" "Ann PRIVMSG #halvo :hello from Ann" "Ann QUIT :Later!" \
    "Bob QUIT :Later!"
check "probe errors" "" "$(cat "$e2e_temp/ann.err" "$e2e_temp/bob.err")"

# The version check, as the command line asks it.
root=$(new_mod_root)
patch_check() { # option, table
    printf '%s' "$2" >"$e2e_temp/table.json"
    (cd "$root" && timeout 60 "$halvo" "+$1" 1 </dev/null >"$e2e_temp/halvo.out" 2>"$e2e_temp/halvo.err")
    local status=$?
    cat "$e2e_temp/halvo.err" >>"$e2e_temp/all.err"
    return "$status"
}
files() { find "$root" -not -path '*/Logs*' | sort; }
patch_available() { grep -a '^PatchAvailable=' "$registry"; }
offer='{"/motd/vercheck.asp": {"chunked": true,
        "body": "\\newver\\1\\newvername\\Halvo 2.0\\dlurl\\http://127.0.0.1:'$web'/patch.exe"}}'
printf 'ListingVersionService=http://127.0.0.1:%s\n' "$web" >>"$registry"

patch_check checkForAvailablePatch "$offer"
check "exit code with a new version" 0 "$?"
check "a new version" "PatchAvailable=1" "$(patch_available)"
has_lines "the version service's log" "$e2e_temp/web.log" \
    "GET /motd/vercheck.asp?productid=10075&versionuniqueid=Halvo%20Community%20Debug%20v1.6&distid=690 HTTP/1.1" \
    "User-Agent: HalvoHTTP/1.0"

patch_check checkForAvailablePatch '{"/motd/vercheck.asp": {"status": 302, "location": "/current"},
                                     "/current": {"body": "\\newver\\0"}}'
check "exit code when up to date" 0 "$?"
check "up to date" "PatchAvailable=0" "$(patch_available)"
has_lines "the redirection followed" "$e2e_temp/web.log" "GET /current HTTP/1.1"

before=$(files)
patch_check checkForPatch "$offer"
check "exit code of a patch offered" 0 "$?"
has_lines "the offer reported" "$e2e_temp/halvo.err" \
    "A patch is offered at \"http://127.0.0.1:$web/patch.exe\"; install it by hand, it is not downloaded or run"
grep -q "GET /patch.exe" "$e2e_temp/web.log" && check "the patch fetched" "no" "yes"
check "files made by the offer" "$before" "$(files)"

# Without the setting: the warning, and nothing written.
grep -v '^ListingVersionService=\|^PatchAvailable=' "$registry" >"$registry.new" && mv "$registry.new" "$registry"
requests=$(wc -l <"$e2e_temp/web.log")
patch_check checkForAvailablePatch "$offer"
check "exit code without a version service" 0 "$?"
has_lines "the warning" "$e2e_temp/halvo.err" "QXV: Error while checking for new patch!"
check "nothing written" "" "$(patch_available)"
check "nothing asked" "$requests" "$(wc -l <"$e2e_temp/web.log")"
check "faults" "" "$(faults "$e2e_temp/all.err")"

kill "$chat_pid" "$web_pid" 2>/dev/null
wait "$chat_pid" "$web_pid" 2>/dev/null
transcript_on_failure "$(cat "$e2e_temp/ann.out" "$e2e_temp/bob.out")" "$(cat "$e2e_temp/chat.log")" \
    "$(cat "$e2e_temp/web.log")" "$(tail -n 20 "$e2e_temp/all.err")"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
