#!/usr/bin/env bash
# The lobby chat screen under Xvfb, played with the windows' own mouse and
# keys (xdotool), against the chat stand-in on 127.0.0.1 (chat_standin.py,
# named by each client's ListingChat) with 30 users of its own and 24 lines
# of greeting, the last hostile. Alice clicks "LAN", "Internet" and "Chat":
# the "lobby-chat" marker shows, her user list holds the stand-in's users
# and her, the greeting's lines show (the hostile one cleaned of its control
# and direction characters), her user and chat lists scroll by their
# buttons (the first row of each shows another row's text). Bob, in a folder
# of his own, comes into the channel the same way; Alice clicks into the
# line to say, types and presses Enter: the stand-in logs her line, her list
# and Bob's show it, and the stand-in's answer shows in hers. She then asks
# (typed, and "Send" clicked) for a flood of joins and hostile lines: her
# console goes on answering, her lists stay bounded and clean and her
# memory grows by little. No faults. Runs itself under xvfb-run.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 100 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
source "$here/windowed.bash"
trap '' PIPE
export DISPLAY=$display

landmarks=$(python3 -B -c "import sys; sys.path.insert(0, sys.argv[1]); import menu_markers as m
print('lobby-chat=%d/%d/%d' % m.MARKERS['lobby-chat'])
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
print('LAN=' + centre(m.BUTTONS['LAN']))
for screen in ('lan-join', 'internet-join', 'lobby-chat'):
    for name, r in m.JOIN_BUTTONS[screen].items():
        print('%s:%s=%s' % (screen, name.replace(' ', '_'), centre(r)))
print('input=' + centre(m.JOIN_LISTS['chat-input']))
# The far part of each list's first row (22 units below its top, 20 high),
# in fractions of the screen: where a long row has letters and a short
# one none.
for name, (x0, x1) in (('chat-lines', (160, 280)), ('chat-users', (70, 150))):
    x, y, w, h = m.JOIN_LISTS[name]
    print('%s=%g,%g,%g,%g' % (name, (x + 400 + x0) / 800, (y + 322) / 600, (x + 400 + x1) / 800, (y + 342) / 600))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }

# The client the window steps act on: its folder, process, console and
# window, raised and focused over the other's.
as() { # alice|bob
    eval "demo=\$${1}_demo pid=\$${1}_pid feed=\$${1}_feed window=\$${1}_window"
    xdotool windowraise "$window" windowfocus "$window" 2>/dev/null
    sleep 0.2
}
click() { menu_click "$@"; }
# The first column of a list's rows, as the console's Menu.rows prints
# them (a tag of its own tells the answers apart).
rows() { # list
    local tag="rows$RANDOM$RANDOM"
    printf 'Menu.rows %s\necho %s\n' "$1" "$tag" >&"$feed"
    wait_for "Echo: $tag" "$demo/client.out" "$pid" || return 1
    awk -v end="Echo: $tag" '/^> Menu.rows / { text = ""; next } $0 == end { printf "%s", text; exit }
        /^> / { next } { sub(/\t.*/, ""); text = text $0 "\n" }' "$demo/client.out"
}
# A data object's text.
get() { # path
    local tag="get$RANDOM$RANDOM"
    printf 'Menu.get %s\necho %s\n' "$1" "$tag" >&"$feed"
    wait_for "Echo: $tag" "$demo/client.out" "$pid" || return 1
    awk -v asked="> Menu.get $1" '$0 == asked { getline; text = /^> / ? "" : $0 } END { print text }' \
        "$demo/client.out"
}
# Waits up to 10 s for a row of the list matching the pattern (grep -E).
row_shows() { # list pattern
    local i
    for ((i = 0; i < 40; i++)); do
        rows "$1" | grep -qE -- "$2" && return 0
        sleep 0.25
    done
    return 1
}
# "long" when the first row of the list reaches its far part, else "short".
first_row() { # region
    python3 "$here/image_regions.py" "$(menu_shot)" --bright 2 "row=$(landmark "$1")" |
        awk '{ split($NF, b, "[=/]"); print (b[2] > 150 && b[3] > 150 && b[4] > 150) ? "long" : "short" }'
}
# The first row after the clicks has changed from the one before them.
scrolls() { # region button clicks
    local before after i
    before=$(first_row "$1")
    click "$(landmark "lobby-chat:$2")" "$3"
    for ((i = 0; i < 8; i++)); do
        after=$(first_row "$1")
        [ "$after" != "$before" ] && break
        sleep 0.25
    done
    printf '%s to %s\n' "$before" "$after"
}
open_chat() {
    click "$(landmark LAN)"
    click "$(landmark lan-join:Internet)"
    click "$(landmark internet-join:Chat)"
}

chat_pid="" alice_pid="" bob_pid=""
trap 'kill $chat_pid $alice_pid $bob_pid 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
read -r chat_port < <(free_ports 1)
python3 "$here/chat_standin.py" "$chat_port" "$e2e_temp/chat.log" 90 --residents 30 --greet 24 \
    >"$e2e_temp/chat.out" 2>&1 &
chat_pid=$!
alice_demo=$(new_demo_root --packed) || exit 1
bob_demo=$(mktemp -d "$e2e_temp/demo.XXXXXX") || exit 1
cp -a "$alice_demo/." "$bob_demo/"
wait_for "listening $chat_port" "$e2e_temp/chat.out" "$chat_pid" || check "the chat stand-in listens" yes no
for who in alice bob; do
    eval "folder=\$${who}_demo"
    mkdir -p "$folder/client.data/Tidewar Halvo"
    printf 'ListingLanTarget=127.0.0.1\nListingChat=127.0.0.1:%s\n' "$chat_port" \
        >"$folder/client.data/Tidewar Halvo/registry.cfg"
    start "$folder" client "$halvo" +playerName "${who^}"
    eval "${who}_pid=\$started"
    exec {fd}>"$folder/client.in"
    eval "${who}_feed=\$fd"
done
for who in alice bob; do
    eval "demo=\$${who}_demo pid=\$${who}_pid"
    find_window || exit 1
    eval "${who}_window=\$window"
done

# ---- Alice in the channel: its users, its lines, the scroll buttons ----
as alice
open_chat
check "the lobby-chat marker" 0 "$(menu_marker_off "$(landmark lobby-chat)" 8)"
wait_until "Alice JOIN #tidehalvo" "$e2e_temp/chat.log" "$chat_pid" || check "Alice enters the channel" yes no
row_shows Chat/ServerChatList "R01: greeting 23" || check "the greeting in Alice's chat list" yes no
users=$(rows Chat/UserOnlineList)
check "Alice's user list: her and the stand-in's 30" "31 Alice R01 R30xxxxxxxxxxxxxxxxxxxx" \
    "$(printf '%s' "$users" | grep -c .) $(printf '%s' "$users" | grep -xE 'Alice|R01|R30x+' | paste -sd' ')"
lines=$(rows Chat/ServerChatList)
check "the hostile line, cleaned" "R01: [2Jbell gnirts " "$(printf '%s\n' "$lines" | grep -F 'gnirts' | LC_ALL=C sed 's/\xef\xbf\xbd//g')"
check "no control characters in her lists" "" "$(printf '%s%s' "$lines" "$users" | LC_ALL=C grep -aP '[\x00-\x08\x0b-\x1f\x7f]|\xe2\x80[\xaa-\xae]')"
# The users, "Alice" first, then R01, R02x... by turns short and long; the
# chat's newest lines, by turns short and long too.
check "two rows down the user list" "short to long" "$(scrolls chat-users Users_down 2)"
check "a row up the user list" "long to short" "$(scrolls chat-users Users_up 1)"
chat_scroll=$(scrolls chat-lines Lines_up 1)
check "a row up the chat list" yes "$([ "${chat_scroll% to *}" != "${chat_scroll#* to }" ] && echo yes || echo "$chat_scroll")"

# ---- Bob comes in; Alice's line reaches both ----
as bob
open_chat
wait_until "Bob JOIN #tidehalvo" "$e2e_temp/chat.log" "$chat_pid" || check "Bob enters the channel" yes no
as alice
row_shows Chat/UserOnlineList Bob || check "Alice's user list names Bob" yes no
click "$(landmark input)"
xdotool type --window "$window" --delay 60 "hello from Alice"
xdotool key --window "$window" Return
wait_until "Alice PRIVMSG #tidehalvo :hello from Alice" "$e2e_temp/chat.log" "$chat_pid" ||
    check "the stand-in logs Alice's line" yes no
row_shows Chat/ServerChatList "Alice: hello from Alice" || check "Alice's line in her list" yes no
row_shows Chat/ServerChatList "R01: heard Alice" || check "the stand-in's answer in her list" yes no
check "the line field is empty again" "" "$(get Chat/ServerChat)"
as bob
row_shows Chat/ServerChatList "Alice: hello from Alice" || check "Alice's line in Bob's list" yes no

# ---- A flood: joins of ever new users and hostile lines, as fast as she reads ----
as alice
memory() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status"; }
before=$(memory)
click "$(landmark input)"
xdotool type --window "$window" --delay 60 "flood us"
# This time "Send" says it.
click "$(landmark lobby-chat:Send)"
wait_until "Alice PRIVMSG #tidehalvo :flood us" "$e2e_temp/chat.log" "$chat_pid" || check "the flood is asked" yes no
row_shows Chat/ServerChatList "^F[0-9]+: " || check "the flood reaches Alice" yes no
# Her console answers within a second or two all the while.
slowest=0
for ((i = 0; i < 6; i++)); do
    asked=$(date +%s%N)
    ask "flood$i" || break
    took=$((($(date +%s%N) - asked) / 1000000))
    [ "$took" -gt "$slowest" ] && slowest=$took
    sleep 0.3
done
check "Alice answers during the flood (the slowest answer under 3 s)" yes \
    "$([ "$i" = 6 ] && [ "$slowest" -lt 3000 ] && echo yes || echo "no: $i answers, slowest $slowest ms")"
lines=$(rows Chat/ServerChatList)
users=$(rows Chat/UserOnlineList)
check "her lists stay bounded (lines, users)" "100 1000" \
    "$(printf '%s' "$lines" | grep -c .) $(printf '%s' "$users" | grep -c .)"
check "no control characters after the flood" "" \
    "$(printf '%s%s' "$lines" "$users" | LC_ALL=C grep -aP '[\x00-\x08\x0b-\x1f\x7f]|\xe2\x80[\xaa-\xae]' | head -3)"
grown=$(($(memory) - before))
check "her memory grows less than 64 MiB" yes "$([ "$grown" -lt 65536 ] && echo yes || echo "no: $grown KiB")"

for who in alice bob; do
    as "$who"
    quit_fed "$who" "$feed" "$pid"
    debug_log "$demo" >"$demo/client.log"
    check "no faults in $who's client" "" "$(faults "$demo/client.log" "$demo/client.err" | head -5)"
done
has_lines "both say goodbye" "$e2e_temp/chat.log" "Alice QUIT :Later!" "Bob QUIT :Later!"
transcript_on_failure "$(tail -n 20 "$alice_demo/client.out")" "$(cat "$e2e_temp/chat.log")"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
