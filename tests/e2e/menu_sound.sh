#!/usr/bin/env bash
# The sound options page under Xvfb, heard through the sound capture
# (HALVO_SOUND_CAPTURE), on a fresh demo folder. The window's mouse clicks
# "Options" and the "Sound" tab twice (each button plays the menu's click),
# steps the master volume from 100 down to 30 with "-", clicks "Save" (the
# profile's Sound.con holds 30) and the tab twice more: the clicks after
# the save peak at 30 % of those before. A step of the quality and "Save"
# shows the restart notice; "OK" closes it. "quit" ends the client with 0;
# nothing logs an Error or an Assert. Runs itself under xvfb-run.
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

landmarks=$(python3 -B -c "import sys; sys.path[:0] = [sys.argv[1], sys.argv[1] + '/../../scripts']
import menu_markers as m, menu_options as o
def centre(r): return '%g,%g' % (r[0] + r[2] / 2, r[1] + r[3] / 2)
def top_left(r): return '%g,%g' % (r[0] + r[2] / 2 - 400, r[1] + r[3] / 2 - 300)
print('options=' + centre(m.BUTTONS['Options']))
print('sound=' + centre(o.tab_rect([t[0] for t in o.TABS].index('Sound'))))
print('save=' + centre(o.action_rect(0)))
rows = [path for _, _, path in o.VALUES['Sound']]
print('master-=' + top_left(o.sound_button_rect(rows.index('Options/Sound/MasterVolume'), 0)))
print('quality+=' + top_left(o.sound_button_rect(rows.index('Options/Sound/Quality'), 1)))" "$here")
landmark() { sed -n "s/^$1=//p" <<<"$landmarks"; }
# The notice box's "OK" (scripts/menu_join.py places it at 340, 330, 120 x 30 from the top left).
ok=0,45

trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; [ -n "${HALVO_E2E_KEEP:-}" ] || rm -rf "$e2e_temp"' EXIT
demo=$(new_demo_root) || exit 1
settings=$demo/mods/Halvo/Settings
capture=$demo/capture.wav
start "$demo" client env HALVO_SOUND_CAPTURE="$capture" "$halvo"
pid=$started
exec {feed}>"$demo/client.in"
find_window || exit 1
ask up 'echo up' || check "the console answers" yes no
# The console's answer tells the value on the page.
value() { # path
    local tag="value$RANDOM$RANDOM"
    ask "$tag" "Menu.get $1" || return 1
    awk -v line="> Menu.get $1" '$0 == line { getline; v = $0 } END { print v }' "$demo/client.out"
}

menu_click "$(landmark options)"
for i in 1 2; do menu_click "$(landmark sound)"; sleep 0.5; done
check "the page shows the profile's master volume" 100 "$(value Options/Sound/MasterVolume)"
for i in 1 2 3 4 5 6 7; do menu_click "$(landmark master-)"; done
check "seven steps down" 30 "$(value Options/Sound/MasterVolume)"
menu_click "$(landmark save)"
e2e_poll 20 "the saved volume" "$demo/client.out" "$pid" grep -qx 'game.setMasterVolume 30' \
    "$settings/Profiles/Custom/Sound.con"
sleep 0.5
for i in 1 2; do menu_click "$(landmark sound)"; sleep 0.5; done

menu_click "$(landmark quality+)"
menu_click "$(landmark save)"
check "a quality change asks for a restart" 1 "$(value InfoErrorMessage/ShowInfoText)"
menu_click "$ok"
check "OK closes the notice" 0 "$(value InfoErrorMessage/ShowInfoText)"

quit_fed client "$feed" "$pid"
pid=""
# The menu clicks' peaks in the capture: those before the save and after it.
check "the clicks after the save at 30 % of those before" ok "$(python3 - "$capture" <<'PY'
import array, sys, wave
with wave.open(sys.argv[1]) as w:
    rate, data = w.getframerate(), w.readframes(w.getnframes())
samples = array.array("h", data)
window = rate // 10
peaks = [max(abs(s) for s in samples[2 * i:2 * (i + window)]) for i in range(0, len(samples) // 2 - window, window)]
loud = max(peaks)
# A click is a run of windows above a tenth of the loudest.
clicks, last = [], -10
for n, peak in enumerate(peaks):
    if peak > loud * 0.1:
        if n - last > 3:
            clicks.append(peak)
        else:
            clicks[-1] = max(clicks[-1], peak)
        last = n
# "Options" and the tab twice; "Save", then the tab twice at 30 %.
before, after = clicks[:3], clicks[4:6]
ratio = sum(after) / len(after) / (sum(before) / len(before)) if len(after) == 2 else 0
print("ok" if 0.25 < ratio < 0.35 else "ratio %.2f of clicks %s" % (ratio, clicks))
PY
)"
check "no Error or Assert" "" "$(faults "$demo/client.err" | head -5)"
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
