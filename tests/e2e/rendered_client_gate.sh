#!/usr/bin/env bash
# The rendered client's walk-through, in real time: the demo server, Alice
# (headless, her input script empty) and Carl, a client drawing in a
# 640 x 480 window, each in a demo folder and XDG_DATA_HOME of its own, on
# 127.0.0.1 (a free port). Only Carl sees the display.
#
# 1. Alice takes team 2, Carl team 1; Carl's log names the video mode and
#    his local player, and no headless client.
# 2. Carl's console places his view with toolBenchmark (setActive 1): over
#    Crate1 from the plateau's south-west towards the lake. An explosion
#    made 3 units west of Crate1 shows 0.1 s later in the program's own
#    screenshot beside the crate (brown), the slab under Crate2 (grey),
#    the ground 40 units ahead (grass green), the lake's centre (water
#    blue) and the sky in rows 0-40. Then the view stands beside a car that
#    Carl's console makes in DemoCar1's place (the round's restart took
#    DemoCar1) and Alice, spawned by the server at group 4: the car shows red and her
#    chest soldier orange. Every region is a 9 x 9 square around a world
#    point projected with the placed camera (gate_view.py); the script
#    asserts first that each falls inside the image.
# 3. toolBenchmark.stop; the server spawns Carl at group 3, facing Alice 20
#    units away: his view shows her orange in its centre and ground, not
#    sky, in the bottom band. W held 1 s carries him 2 units or more on
#    (the server's word) and she fills more of the centre.
# 4. The car that the demo's car spawner makes for team 2 (found by its
#    template) stands beside group 5's spawn point, parked and empty: it
#    shows red in Carl's window where the server has it. Carl respawns there,
#    seated in it, drives it north with W until the server has it 13 units
#    on and brakes with S: dark track pixels show on the ground its wheels
#    ran over while braking (loose demo only).
# 5. F12 writes the next screenshot; "quit" ends all three with 0; no Error
#    or Assert in any log. Runs once on the packed demo and once on the
#    loose one. Every wait stops after 20 s.
set -u

if [ -z "${HALVO_E2E_XVFB:-}" ]; then
    HALVO_E2E_XVFB=1 exec timeout 300 xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$@"
fi
display=$DISPLAY
halvo=$(realpath "$1")
here=$(dirname "$0")
source "$here/check.bash"
source "$here/fixture.bash"
trap '' PIPE
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

width=640
height=480

# The path lines that hold the view on EYE looking toward LOOK (X/Y/Z each).
view_lines() {
    python3 - "$1" "$2" <<'EOF'
import sys
eye = [float(v) for v in sys.argv[1].split("/")]
look = [float(v) for v in sys.argv[2].split("/")]
way = [b - a for a, b in zip(eye, look)]
length = sum(c * c for c in way) ** 0.5
print("toolBenchmark.clearAllSplinePoints")
for i in range(4):
    print("toolBenchmark.addSplinePoint %g/%g/%g" % tuple(a + c / length * 2 * i for a, c in zip(eye, way)))
print("toolBenchmark.setSpeed 0")
print("toolBenchmark.start 0")
EOF
}

# The console's one-line answer to a query, after the echo that follows it.
answer() { # file, command, echo
    awk -v c="> $2" -v e="Echo: $3" '$0 == c { getline; got = $0 } $0 == e { print got; exit }' "$1"
}

mean_of() { sed -n "s/^$1 mean=\([0-9/]*\) .*/\1/p" <<<"$2"; }
# yes when every channel is within 30 of the colour's.
near() { # R/G/B measured, R/G/B wanted
    local got want i d
    IFS=/ read -ra got <<<"$1"
    IFS=/ read -ra want <<<"$2"
    for i in 0 1 2; do
        d=$((${got[i]:-999} - ${want[i]}))
        [ "${d#-}" -le 30 ] || { echo "no: $1"; return; }
    done
    echo yes
}
# yes when the channel (0 red, 1 green, 2 blue) leads the other two by the margin.
leads() { # R/G/B, channel, margin
    local c i
    IFS=/ read -ra c <<<"$1"
    for i in 0 1 2; do
        [ "$i" -eq "$2" ] && continue
        [ "${c[$2]:-0}" -ge $((${c[i]:-255} + $3)) ] || { echo "no: $1"; return; }
    done
    echo yes
}

crate_brown=150/100/50
slab_grey=128/128/128
soldier_orange=240/130/0

# run_gate <form>: the walk-through on the packed or the loose demo; checks
# count into $fail.
run_gate() {
    local form=$1 server alice carl port s a c server_pid alice_pid carl_pid
    # A client finds the level by its archive: both join from the packed demo.
    server=$(mktemp -d "$e2e_temp/server.XXXXXX")
    alice=$(mktemp -d "$e2e_temp/alice.XXXXXX")
    carl=$(mktemp -d "$e2e_temp/carl.XXXXXX")
    cp -a "${!form}/." "$server/" && cp -a "$packed/." "$alice/" && cp -a "$packed/." "$carl/" ||
        { check "$form: folders copied" yes no; return; }
    port=$(free_ports)
    # Carl's player id comes from the server's trace of the events it sends.
    printf 'game.serverIP 127.0.0.1\ngame.serverPort %s\nDebug.turnOnDebug c_DTDebug ReceivedEvents\n' "$port" \
        >>"$server/mods/Halvo/Settings/ServerSettings.con"
    # Carl's video profile: 640 x 480 in a window, the mode the start opens
    # the window in and the one the video options (still Custom's) choose.
    mkdir -p "$carl/mods/Halvo/Settings/Profiles/Player"
    printf 'game.setProfile "Player"\n' >"$carl/mods/Halvo/Settings/Profile.con"
    printf 'game.setDisplayMode %s %s 32\n' "$width" "$height" >"$carl/mods/Halvo/Settings/Profiles/Player/Video.con"
    sed -i "s/^game.setGameDisplayMode .*/game.setGameDisplayMode $width $height 32 0/" \
        "$carl/mods/Halvo/Settings/Profiles/Custom/Video.con" || check "$form: Carl's video options" written no

    start "$server" server "$halvo" +dedicated 1
    server_pid=$started
    exec {s}>"$server/server.in"
    wait_until "Server is up and running" "$server/server.err" "$server_pid" || check "$form: server start" up no
    start "$alice" alice "$halvo" +joinServer "127.0.0.1:$port" +playerName Alice
    alice_pid=$started
    exec {a}>"$alice/alice.in"
    wait_until "conn:0 player is connected" "$server/server.err" "$server_pid" || check "$form: Alice connects" yes no
    start "$carl" carl env DISPLAY="$display" "$halvo" +joinServer "127.0.0.1:$port" +playerName Carl
    carl_pid=$started
    exec {c}>"$carl/carl.in"
    # The world's pictures alone: the in-game screen's marker stays off them.
    printf '%s\n' 'game.useHud 0' >&"$c"
    wait_until "conn:1 player is connected" "$server/server.err" "$server_pid" || check "$form: Carl connects" yes no
    local window="" i
    for ((i = 0; i < 400; i++)); do
        window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$carl_pid" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.05
    done
    check "$form: Carl's window opens" yes "$([ -n "$window" ] && echo yes || echo no)"
    printf 'game.setTeam 2\n' >&"$a"
    printf 'game.setTeam 1\n' >&"$c"
    wait_until "setting team for player Alice team 2" "$server/server.err" "$server_pid" || check "$form: Alice's team" 2 no
    wait_until "setting team for player Carl team 1" "$server/server.err" "$server_pid" || check "$form: Carl's team" 1 no
    # The second player restarts the map; both come back into the round.
    local conn
    for conn in 0 1; do
        wait_until "conn:$conn Ghosting is enabled" "$server/server.err" "$server_pid" ||
            check "$form: conn:$conn ghosting after the restart" yes no
    done
    # The round stays open for the walk-through: no ticket bleeds once a
    # team holds a control point.
    printf '%s\n' 'game.setTicketLostPerMin 1 0' 'game.setTicketLostPerMin 2 0' >&"$s"
    wait_until "Local Player named Carl" "$carl/carl.out" "$carl_pid" || check "$form: Carl's local player" yes no
    check "$form: Carl's video mode" 1 "$(grep -c "): Debug: TWMainNewRend: Found video mode: ${width}x$height 32\$" "$carl/carl.err")"
    check "$form: Carl's renderer" 1 \
        "$(grep -c 'Singleton "Renderer" was created using class: "tovi.kov2.rend.Renderer.PC.OpenGL"' "$carl/carl.err")"
    check "$form: Carl is no headless client" 0 "$(grep -ci headless "$carl/carl.out" "$carl/carl.err" | awk -F: '{ n += $NF } END { print n }')"

    printf '%s\n' 'Player.active Alice' 'Player.kit 1' 'Player.spawnGroup 4' >&"$s"
    wait_until "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "$form: Alice spawns" yes no

    # ---- Over Crate1 towards the lake, an explosion beside the crate ----
    local crate car previous="" eye look bang regions measured shot n
    for ((i = 0; i < 40; i++)); do
        printf '%s\n' 'Object.active Crate1' 'Object.absolutePosition' "echo crate$i" >&"$c"
        wait_for "Echo: crate$i" "$carl/carl.out" "$carl_pid" || break
        crate=$(answer "$carl/carl.out" Object.absolutePosition "crate$i")
        [ -n "$crate" ] && [ "$crate" = "$previous" ] && break
        previous=$crate
        sleep 0.25
    done
    check "$form: Crate1 rests where the level put it" 256/33.5/256 "$crate"
    eye=238/48/232
    look=330/20/330
    bang=253/34/256
    regions=$(python3 "$here/gate_view.py" "$width" "$height" "$eye" "$look" crate=256/33.5/256 slab=260/33.5/248 \
        ground=ahead:40 lake=330/20/330 explosion:41="$bang") || check "$form: the named things project into the view" yes no
    # The view stands where the explosion belongs (new objects start at
    # the camera), then steps back to the view over the crate.
    printf '%s\n' 'toolBenchmark.setActive 1' 'renderer.drawSky 1' 'renderer.drawTerrain 1' 'renderer.drawObjects 1' \
        "$(view_lines "$bang" 263/34/256)" 'echo aimed' >&"$c"
    wait_for "Echo: aimed" "$carl/carl.out" "$carl_pid" || check "$form: the view is placed at the explosion" yes no
    n=0
    while [ -e "$carl/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
    shot=$carl/ScreenShots/ScreenShot$n.tga
    printf '%s\n' 'Object.create DemoExplosion' 'Object.absolutePosition' "$(view_lines "$eye" "$look")" 'echo exploded' >&"$c"
    wait_for "Echo: exploded" "$carl/carl.out" "$carl_pid" || check "$form: the explosion is made" yes no
    sleep 0.1
    printf '%s\n' 'renderer.createBackBufferImage' >&"$c"
    check "$form: the explosion stands 3 units west of Crate1" "$bang" \
        "$(answer "$carl/carl.out" Object.absolutePosition exploded)"
    e2e_poll 10 "$shot" "$shot" "$carl_pid" test -s "$shot"
    sleep 0.2
    # shellcheck disable=SC2086 # one word per region
    measured=$(python3 "$here/image_regions.py" "$shot" --size --bright 0.01 $regions top=0,0,1,0.0854)
    check "$form: $(basename "$shot") is ${width} x $height" "size ${width}x$height" "$(head -1 <<<"$measured")"
    check "$form: crate brown at Crate1" yes "$(near "$(mean_of crate "$measured")" "$crate_brown")"
    check "$form: slab grey under Crate2" yes "$(near "$(mean_of slab "$measured")" "$slab_grey")"
    check "$form: grass green 40 units ahead" yes "$(leads "$(mean_of ground "$measured")" 1 20)"
    check "$form: water blue at the lake's centre" yes "$(leads "$(mean_of lake "$measured")" 2 30)"
    check "$form: sky blue in rows 0-40" yes "$(leads "$(mean_of top "$measured")" 2 40)"
    local bright
    IFS=/ read -ra bright <<<"$(sed -n 's/^explosion .* bright=\([0-9/]*\)$/\1/p' <<<"$measured")"
    check "$form: the explosion's brightest pixel above 200" yes \
        "$([ "${bright[0]:-0}" -gt 200 ] && [ "${bright[1]:-0}" -gt 200 ] && [ "${bright[2]:-0}" -gt 200 ] && echo yes ||
            echo "no: $measured")"

    # ---- Beside a car and Alice on the plateau ----
    # The round's restart took DemoCar1 away: Carl's console makes a car of its own in its place, the one
    # the view is made for, and deletes it after the picture.
    printf '%s\n' 'Object.create DemoCar' 'Object.absolutePosition 130/31/100' 'Object.name GateCar' \
        'Object.absolutePosition' 'echo car' >&"$c"
    wait_for "Echo: car" "$carl/carl.out" "$carl_pid" || check "$form: the car answers" yes no
    car=$(answer "$carl/carl.out" Object.absolutePosition car)
    printf '%s\n' 'Object.active AliceDemoSoldier2' 'Object.absolutePosition' 'echo alice' >&"$s"
    wait_for "Echo: alice" "$server/server.out" "$server_pid" || check "$form: the server answers" yes no
    local alice_at chest
    alice_at=$(answer "$server/server.out" Object.absolutePosition alice)
    # Her chest: the spine's boxes, a third of a unit above the soldier's position.
    chest=$(awk -F/ '{ printf "%g/%g/%g", $1, $2 + 0.35, $3 }' <<<"$alice_at")
    eye=100/31.8/114
    look=130/31.2/115.5
    regions=$(python3 "$here/gate_view.py" "$width" "$height" "$eye" "$look" car="$car" chest="$chest") ||
        check "$form: the car and Alice project into the view" yes no
    n=0
    while [ -e "$carl/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
    shot=$carl/ScreenShots/ScreenShot$n.tga
    printf '%s\n' "$(view_lines "$eye" "$look")" 'echo plateau' >&"$c"
    wait_for "Echo: plateau" "$carl/carl.out" "$carl_pid" || check "$form: the plateau view is placed" yes no
    sleep 0.3
    printf '%s\n' 'renderer.createBackBufferImage' >&"$c"
    e2e_poll 10 "$shot" "$shot" "$carl_pid" test -s "$shot"
    sleep 0.2
    # shellcheck disable=SC2086
    measured=$(python3 "$here/image_regions.py" "$shot" $regions)
    # The car is lit: the sun saturates its red.
    check "$form: the car red" yes "$(leads "$(mean_of car "$measured")" 0 100)"
    check "$form: Alice's chest soldier orange" yes "$(near "$(mean_of chest "$measured")" "$soldier_orange")"
    printf '%s\n' 'toolBenchmark.stop' 'toolBenchmark.setActive 0' 'echo given' >&"$c"
    wait_for "Echo: given" "$carl/carl.out" "$carl_pid" || check "$form: the view is given back" yes no
    printf '%s\n' 'Object.delete GateCar' >&"$c"

    # ---- Carl's own view: Alice ahead, and W held ----
    printf '%s\n' 'Player.active Carl' 'Player.kit 1' 'Player.spawnGroup 3' >&"$s"
    wait_count 2 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
        check "$form: Carl spawns" yes no
    sleep 1
    # Alice stands 20 units ahead, her body just below the middle of Carl's
    # view (his eye is level with her head): soldier orange shows in the
    # middle band below the horizon, and more of it once he has walked
    # towards her; the bottom band is ground, not sky.
    local ahead=(ahead=0.4,0.5,0.6,0.75 bottom=0,0.9167,1,1)
    local first third before after
    own_shot() { # the next screenshot of Carl's own view; sets shot
        n=0
        while [ -e "$carl/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
        shot=$carl/ScreenShots/ScreenShot$n.tga
        printf '%s\n' 'renderer.createBackBufferImage' >&"$c"
        e2e_poll 10 "$shot" "$shot" "$carl_pid" test -s "$shot"
        sleep 0.2
    }
    where_carl() {
        printf '%s\n' 'Object.active CarlDemoSoldier' 'Object.absolutePosition' "echo carl$1" >&"$s"
        wait_for "Echo: carl$1" "$server/server.out" "$server_pid" || check "$form: the server answers" yes no
        answer "$server/server.out" Object.absolutePosition "carl$1"
    }
    green_of() { awk '$1 == "ahead" { sub("off=", "", $3); sub("of=", "", $4); print $4 - $3 }' <<<"$1"; }
    own_shot
    first=$(python3 "$here/image_regions.py" "$shot" --expect "$soldier_orange" --tolerance 30 "${ahead[@]}")
    check "$form: Alice orange ahead in Carl's view" yes "$([ "$(green_of "$first")" -ge 20 ] && echo yes || echo "no: $first")"
    check "$form: no sky in the bottom band" no "$(leads "$(mean_of bottom "$first")" 2 40 | cut -c1-2)"
    before=$(where_carl 0)
    DISPLAY=$display xdotool keydown --window "$window" w
    sleep 1
    DISPLAY=$display xdotool keyup --window "$window" w
    sleep 0.5
    after=$(where_carl 1)
    check "$form: W carries Carl 2 units or more" yes "$(awk -v b="$before" -v a="$after" 'BEGIN {
        split(b, p, "/"); split(a, q, "/"); d = sqrt((q[1] - p[1]) ^ 2 + (q[3] - p[3]) ^ 2)
        print (d >= 2 ? "yes" : "no: " b " -> " a) }')"
    own_shot
    third=$(python3 "$here/image_regions.py" "$shot" --expect "$soldier_orange" --tolerance 30 "${ahead[@]}")
    check "$form: Alice fills more of Carl's view" yes \
        "$([ "$(green_of "$third")" -gt "$(green_of "$first")" ] && echo yes || echo "no: $first / $third")"

    # ---- Tracks behind the car (on the loose demo only: the packed one
    # draws the same) ----
    tracks_step() {
        # Carl's joining restarted the round, and a restart removes every vehicle without a parent, DemoCar1
        # with it; the car spawner by DemoCP2 makes team 2 a car once Alice (team 2, spawned inside that
        # point's radius) holds it. The server finds that car by its template (the newest of three: each base
        # has its own from its spawner) and puts it beside group 5's spawn point (128/31/100, which seats
        # whoever spawns there in a car). Carl dies and respawns by the spawn point, seated. W carries the car north
        # (+z) until the server has it past brake_z, near its top speed, and S then brakes it until it goes
        # back south; the drive follows the server's word, not the clock, as a starved machine runs the car
        # slower. Carl's client keeps up to 1024 tracks, not 20: the car at rest still rocks a little in his
        # view, each rock starts a short track, and 20 would soon reuse those of the drive. The view placed
        # above the lane, shadows off, shows dark track pixels on the wheels' lines: a spot there darker by
        # 20 or more (the sum of its channels over three) than before the drive, counted where the braking
        # car's wheels ran (2 units either side of its way from braking to its farthest point). Once at
        # rest the server puts the car off the lane (a car that rolled back after braking covers its
        # tracks), and spots within 3 units of where it stands for the pictures are still left out.
        local cars car_id carl_id track_eye track_look wheels before_ground after_ground z x driven darkest=0
        local brake_z=114 braked farthest at last
        for ((i = 0; i < 40; i++)); do
            printf '%s\n' 'Object.listObjectsOfTemplate DemoCar' "echo cars$i" >&"$s"
            wait_for "Echo: cars$i" "$server/server.out" "$server_pid" || break
            # The bases' own cars come at once with the restart, the point's third, in order of id.
            cars=$(awk -v e="Echo: cars$i" '$0 == "> Object.listObjectsOfTemplate DemoCar" { id = ""; n = 0 }
                /of template "DemoCar"/ { sub(/.* with ID /, ""); sub(/ .*/, ""); id = $0; n++ }
                $0 == e { if (n >= 3) print id; exit }' "$server/server.out")
            [ -n "$cars" ] && break
            sleep 0.5
        done
        car_id=$cars
        check "$form: the server has a car" yes "$([ -n "$car_id" ] && echo yes || echo no)"
        carl_id=$(sed -n 's/.*S_GE:[0-9]* GECreatePlayer Name:Carl pId:\([0-9]*\) .*/\1/p' "$server/server.err" | head -1)
        track_eye=120/38/100
        track_look=126/30/116
        wheels=""
        for ((z = 106; z <= 130; z++)); do
            for x in 125 127; do
                wheels+=" w${x}_$z:5=$x/ground/$z"
            done
        done
        # shellcheck disable=SC2086 # one word per spot
        wheels=$(python3 "$here/gate_view.py" "$width" "$height" "$track_eye" "$track_look" $wheels) ||
            check "$form: the wheel lines project into the view" yes "no: $wheels"
        # The regions as the program's next screenshot from the eye towards
        # the look shows them (the view placed; a frame under load may still
        # show the one before).
        view_shot() { # eye, look, echo, regions...
            local n shot eye=$1 look=$2 tag=$3
            shift 3
            printf '%s\n' 'Shadow.shadowColor 1/1/1/0' 'toolBenchmark.setActive 1' "$(view_lines "$eye" "$look")" \
                "echo $tag" >&"$c"
            wait_for "Echo: $tag" "$carl/carl.out" "$carl_pid" || check "$form: the view $tag is placed" yes no
            sleep 0.3
            n=0
            while [ -e "$carl/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
            shot=$carl/ScreenShots/ScreenShot$n.tga
            printf '%s\n' 'renderer.createBackBufferImage' >&"$c"
            e2e_poll 10 "$shot" "$shot" "$carl_pid" test -s "$shot"
            sleep 0.2
            printf '%s\n' 'toolBenchmark.stop' 'toolBenchmark.setActive 0' 'Shadow.shadowColor 1/1/1/1' >&"$c"
            python3 "$here/image_regions.py" "$shot" "$@"
        }
        # shellcheck disable=SC2086 # one word per spot
        track_shot() { view_shot "$track_eye" "$track_look" "lane$1" $wheels; }
        # How much darker the darkest spot turned (the sum of its channels over
        # three), counted from 2 units short of where the car braked to 2 beyond
        # its farthest point, spots within 3 units of where it rested left out;
        # "grass" for a lane of spots all grass green.
        darker() { # before, after, the car's X/Y/Z where it braked, farthest, at rest...
            python3 -c 'import sys
def means(text):
    return {l.split()[0]: list(map(int, l.split()[1][5:].split("/"))) for l in text.splitlines()}
a = means(sys.argv[1])
if len(sys.argv) < 3:
    print("grass" if a and all(g - max(r, b) >= 20 for r, g, b in a.values()) else "no")
    sys.exit()
b = means(sys.argv[2])
brake, far, *stops = (float((v.split("/") + ["", "", ""])[2] or 0) for v in sys.argv[3:])
keys = [k for k in a if k in b and brake - 2 <= float(k.split("_")[1]) <= far + 2 and
        not min(stops) - 3 <= float(k.split("_")[1]) <= max(stops) + 3]
print(int(max((sum(a[k]) / 3 - sum(b[k]) / 3 for k in keys), default=0)))' "$@"
        }
        # The car's place on the server (X/Y/Z), asked under an echo of its own.
        car_at() { # echo
            printf '%s\n' "Object.active id$car_id" 'Object.absolutePosition' "echo $1" >&"$s"
            wait_for "Echo: $1" "$server/server.out" "$server_pid" &&
                answer "$server/server.out" Object.absolutePosition "$1"
        }
        for ((i = 0; i < 10; i++)); do
            before_ground=$(track_shot "0$i")
            [ "$(darker "$before_ground")" = grass ] && break
        done
        check "$form: the lane is grass before the drive" grass "$(darker "$before_ground")"
        printf '%s\n' 'skidMark.numSkidMarks 1024' >&"$c"
        printf '%s\n' "Object.active id$car_id" 'Object.absolutePosition 126/31/101' 'Object.rotation 0/0/0' \
            "game.killPlayer ${carl_id:-1}" 'echo placed' >&"$s"
        wait_for "Echo: placed" "$server/server.out" "$server_pid" || check "$form: the car is placed" yes no
        # Carl's client sees the car come to rest where it was put before he
        # enters it: the server's car, parked with nobody in it, shows red in
        # his window where the server has it.
        sleep 1.5
        local parked parked_view measured
        parked=$(car_at parked)
        parked_view=$(python3 "$here/gate_view.py" "$width" "$height" 118/34/93 126/31/101 car="$parked") ||
            check "$form: the parked car projects into the view" yes "no: $parked"
        # shellcheck disable=SC2086 # one word per region
        measured=$(view_shot 118/34/93 126/31/101 parked $parked_view)
        check "$form: the server's parked car red in Carl's window" yes "$(leads "$(mean_of car "$measured")" 0 100)"
        printf '%s\n' 'Player.active Carl' 'Player.kit 1' 'Player.spawnGroup 5' >&"$s"
        wait_count 3 "trying to spawn object of template DemoSoldier" "$server/server.err" "$server_pid" ||
            check "$form: Carl spawns at the car" yes no
        sleep 0.5
        printf '%s\n' 'Player.active Carl' 'Player.vehicle' 'echo seat' >&"$s"
        wait_for "Echo: seat" "$server/server.out" "$server_pid" || check "$form: the server answers" yes no
        check "$form: Carl sits in the car" "id$car_id" "$(answer "$server/server.out" Player.vehicle seat)"
        # Whether the second place is further north than the first by more than the step.
        went_north() { awk -v a="${1##*/}" -v b="${2##*/}" -v d="$3" 'BEGIN { exit !(b - a > d) }'; }
        # Whether two places lie within the distance of each other.
        near_to() {
            awk -v p="$1" -v q="$2" -v d="$3" 'BEGIN { split(p, a, "/"); split(q, b, "/")
                exit !(p != "" && q != "" && (a[1] - b[1]) ^ 2 + (a[2] - b[2]) ^ 2 + (a[3] - b[3]) ^ 2 <= d * d) }'
        }
        DISPLAY=$display xdotool keydown --window "$window" w
        for ((i = 0; i < 300; i++)); do
            at=$(car_at "w$i") || break
            went_north "0/0/$brake_z" "$at" 0 && break
            sleep 0.1
        done
        DISPLAY=$display xdotool keyup --window "$window" w keydown --window "$window" s
        braked=$at
        check "$form: W drives the car past z $brake_z" yes "$(went_north "0/0/$brake_z" "$braked" 0 && echo yes ||
            echo "no: the car at $braked")"
        # S is let go once the car goes back south: held on, it would back the
        # car over its tracks. (Two answers within one tick of the server's
        # are equal, so a car that keeps its place has not stopped yet.)
        last=$braked
        for ((i = 0; i < 200; i++)); do
            at=$(car_at "s$i") || break
            went_north "$at" "$last" 0.01 && break
            went_north "$last" "$at" 0 && last=$at
            sleep 0.05
        done
        farthest=$last
        DISPLAY=$display xdotool keyup --window "$window" s
        # At rest: two places 0.3 s apart within 0.05 of each other.
        last=
        for ((i = 0; i < 100; i++)); do
            at=$(car_at "r$i")
            near_to "$last" "$at" 0.05 && break
            last=$at
            sleep 0.3
        done
        driven=$at
        # A jump this far lays no track.
        printf '%s\n' "Object.active id$car_id" 'Object.absolutePosition 145/31/100' 'echo aside' >&"$s"
        wait_for "Echo: aside" "$server/server.out" "$server_pid" || check "$form: the car is put aside" yes no
        sleep 1
        for ((i = 0; i < 10; i++)); do
            after_ground=$(track_shot "1$i")
            at=$(car_at "shot$i")
            darkest=$(darker "$before_ground" "$after_ground" "$braked" "$farthest" "$at")
            [ "$darkest" -ge 20 ] && break
        done
        check "$form: dark tracks where the car braked" yes "$([ "$darkest" -ge 20 ] && echo yes ||
            echo "no: braked at $braked, farthest $farthest, at rest $driven, $at; $before_ground / $after_ground")"
    }
    [ "$form" = loose ] && tracks_step

    # ---- F12 and the end ----
    n=0
    while [ -e "$carl/ScreenShots/ScreenShot$n.tga" ]; do n=$((n + 1)); done
    DISPLAY=$display xdotool key --window "$window" F12
    e2e_poll 10 "ScreenShot$n.tga" "$carl/carl.err" "$carl_pid" test -s "$carl/ScreenShots/ScreenShot$n.tga" ||
        check "$form: F12 writes ScreenShot$n.tga" yes no
    quit_fed "$form: Alice's" "$a" "$alice_pid"
    quit_fed "$form: Carl's" "$c" "$carl_pid"
    quit_fed "$form: the server's" "$s" "$server_pid"
    local who
    for who in "$server/server" "$alice/alice" "$carl/carl"; do
        # game.setProfile is the menus' command (not built): the console
        # refuses the profile file's line, which the video set-up reads itself.
        check "$form: no Error or Assert in $(basename "$who")'s log" "" \
            "$(faults "$who.out" "$who.err" | grep -v 'Error mods/Halvo/Settings/Profile.con' | head -3)"
    done
}

unset DISPLAY
packed=$(new_demo_root --packed) || exit 1
loose=$(new_demo_root) || exit 1
run_gate packed
run_gate loose
[ "$fail" -eq 0 ] && echo "ok"
exit "$fail"
