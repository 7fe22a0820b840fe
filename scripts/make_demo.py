#!/usr/bin/env python3
"""Writes the demo mod: a game folder whose dedicated server loads the level
"Demo" (a patch terrain, a falling crate, two rocks, two spawn groups).

    python3 scripts/make_demo.py ROOT                       # loose files
    python3 scripts/make_demo.py ROOT --packed --halvo BIN  # content in archives

The packed form is what a released mod looks like: the content folders go into
the mod folder's archives ("Common.rfa", "Objects.rfa", "Animations.rfa") and
the level into "mods/Halvo/Levels/Demo.rfa", each made by Halvo's own
"+makeArchive" tool in a private scratch folder; only the mod's start script
and settings stay loose.

Everything is deterministic: the same bytes on every run (the height map comes
from a fixed seed, archive entries carry a fixed file time). The generator
writes only below ROOT and deletes nothing there: a file that already holds
the same bytes is left alone, one that differs stops the run before anything
is written.
"""

import argparse
import os
import subprocess
import sys
import tempfile

MOD = "mods/Halvo/"
LEVEL = "Levels/Demo/"

# Height map: 256 x 256 little-endian 16-bit samples, rows along x.
HEIGHTMAP_SIDE = 256
HEIGHT_MIN = 8192
HEIGHT_MAX = 16383
SEED = 20261214

FLAT_HEADER_SIZE = 156

# File time of every archive entry (2026-01-01 00:00:00 UTC).
FIXED_TIME = 1767225600


def lines(*text):
    return "".join(line + "\n" for line in text).encode("ascii")


def heightmap():
    """Rolling hills: a coarse random lattice, smoothly interpolated."""
    state = SEED
    lattice_side = 9  # 8 x 8 cells of 32 samples each, edges included
    lattice = []
    for _ in range(lattice_side * lattice_side):
        # Lehmer generator modulo 2^31 - 1, the engine's own random numbers.
        state = state * 16807 % 2147483647
        lattice.append(state / 2147483647.0)

    def smooth(t):
        return t * t * (3.0 - 2.0 * t)

    span = HEIGHT_MAX - HEIGHT_MIN
    cell = HEIGHTMAP_SIDE // (lattice_side - 1)
    out = bytearray()
    for z in range(HEIGHTMAP_SIDE):
        gz, fz = divmod(z, cell)
        tz = smooth(fz / cell)
        for x in range(HEIGHTMAP_SIDE):
            gx, fx = divmod(x, cell)
            tx = smooth(fx / cell)
            a = lattice[gz * lattice_side + gx]
            b = lattice[gz * lattice_side + gx + 1]
            c = lattice[(gz + 1) * lattice_side + gx]
            d = lattice[(gz + 1) * lattice_side + gx + 1]
            top = a + (b - a) * tx
            bottom = c + (d - c) * tx
            value = HEIGHT_MIN + int((top + (bottom - top) * tz) * span)
            value = min(HEIGHT_MAX, max(HEIGHT_MIN, value))
            out += value.to_bytes(2, "little")
    return flatten(bytes(out), PLATEAU)


# The plateau: samples 40 to 70 in x and z (world 80 to 140) at height 30.0
# (12800 x yScale 0.6 / 256), flat ground for the bots' path tests.
PLATEAU = (40, 70, 12800)


def flatten(samples, square):
    """The samples with the square (first and last sample in x and z, value) made flat."""
    first, last, value = square
    out = bytearray(samples)
    for z in range(first, last + 1):
        for x in range(first, last + 1):
            offset = (z * HEIGHTMAP_SIDE + x) * 2
            out[offset:offset + 2] = value.to_bytes(2, "little")
    return bytes(out)


def settings_files():
    """The mod folder: start script, logs folder and settings (always loose)."""
    files = {
        MOD + "init.con": lines("game.addModPath mods/Halvo/"),
        MOD + "Settings/maplist.con": lines(
            "game.addLevel Demo GPM_CQ Halvo",
            "game.setCurrentLevel Demo GPM_CQ Halvo"),
        MOD + "Settings/ServerSettings.con": lines(
            "game.serverName Halvo_M1",
            "game.serverDedicated 1",
            "game.serverInternet 0",
            "game.serverMaxPlayers 16",
            "game.serverNumberOfRounds -1"),
    }
    for name in ("Default.con", "Profile.con", "VideoDefault.con", "AdminSettings.con",
                 "banlist.con", "ServerAutoexec.con"):
        files[MOD + "Settings/" + name] = b""
    return files


def effect_files():
    """Effect templates: the blood emitter the start-up's blood setting
    selects, and an explosion (a bundle whose sparks emitter starts at once)."""
    return {
        "objects/effects/effects.con": lines(
            "ObjectTemplate.create SpriteParticle DemoBlood",
            "ObjectTemplate.timeToLive CRD_UNIFORM/0.4/0.8/0",
            "ObjectTemplate.size CRD_UNIFORM/0.1/0.3/0",
            "ObjectTemplate.texture effects/blood",
            "ObjectTemplate.colorRGBAOverTime 0/128/0/0/255|100/64/0/0/0",
            "ObjectTemplate.create Emitter Em_blood02",
            "ObjectTemplate.template DemoBlood",
            "ObjectTemplate.timeToLive CRD_NONE/0.1/0/0",
            "ObjectTemplate.intensity CRD_NONE/100/0/0",
            "ObjectTemplate.positionalSpeedInUp CRD_UNIFORM/1/3/0",
            "ObjectTemplate.create SpriteParticle DemoSpark",
            "ObjectTemplate.timeToLive CRD_UNIFORM/0.3/0.6/0",
            "ObjectTemplate.size CRD_NONE/0.05/0/0",
            "ObjectTemplate.texture effects/spark",
            "ObjectTemplate.srcBlendMode BMSourceAlpha",
            "ObjectTemplate.destBlendMode BMOne",
            "ObjectTemplate.create Emitter DemoExplosionSparks",
            "ObjectTemplate.template DemoSpark",
            "ObjectTemplate.startAtCreation 1",
            "ObjectTemplate.timeToLive CRD_NONE/0.2/0/0",
            "ObjectTemplate.intensity CRD_NONE/200/0/0",
            "ObjectTemplate.positionalSpeedInUp CRD_UNIFORM/5/15/0",
            "ObjectTemplate.positionalSpeedInRight CRD_NORMAL/0/5/0",
            "ObjectTemplate.create EffectBundle DemoExplosion",
            "ObjectTemplate.addTemplate DemoExplosionSparks",
            "ObjectTemplate.timeToLive CRD_NONE/2/0/0"),
    }


def content_files():
    """The game's content: common scripts, object templates and the level."""
    files = {
        "Common/Init.con": lines(
            "game.serverDedicated -> v_d",
            "if v_d == 1",
            "game.dedicatedServer 1",
            "endIf"),
        "Common/MaterialManagerSettings.con": lines("MaterialManager.material 0"),
        "Common/GlobalSpawnGroups.con": b"",
        "Common/Startup.con": b"",
        "Animations/AnimationStates.con": b"",
        "objects/demo/demo.con": lines(
            "ObjectTemplate.create SimpleObject Crate",
            "ObjectTemplate.hasMobilePhysics 1",
            "ObjectTemplate.create SimpleObject Rock",
            "ObjectTemplate.create SpawnPoint SP1",
            "ObjectTemplate.setGroup 1",
            "ObjectTemplate.create SpawnPoint SP2",
            "ObjectTemplate.setGroup 2"),
        LEVEL + "Init.con": lines(
            "Object.initGrid 0/0 512/512 0 0/0/0",
            "game.materialToGiveDamage 9",
            "run Terrain.con"),
        LEVEL + "Terrain.con": lines(
            "GeometryTemplate.create PatchTerrain DemoTerrain",
            "GeometryTemplate.file Levels/Demo/Heightmap",
            "GeometryTemplate.worldSize 512",
            "GeometryTemplate.yScale 0.6",
            "GeometryTemplate.waterLevel 0",
            "ObjectTemplate.create SimpleObject DemoGround",
            "ObjectTemplate.geometry DemoTerrain",
            "Object.create DemoGround"),
        LEVEL + "Heightmap.raw": heightmap(),
        LEVEL + "conquest.con": lines("run gametypes/conquest.con v_arg1"),
        LEVEL + "gametypes/conquest.con": lines(
            "SpawnPointManager.group 1",
            "SpawnPointManager.groupTeam 1",
            "Object.create SP1",
            "Object.absolutePosition 100/60/100",
            "Object.create SP1",
            "Object.absolutePosition 100/60/110",
            "SpawnPointManager.group 2",
            "SpawnPointManager.groupTeam 2",
            "Object.create SP2",
            "Object.absolutePosition 400/60/400",
            "Object.create SP2",
            "Object.absolutePosition 400/60/410"),
        LEVEL + "StaticObjects.con": lines(
            "Object.create Crate",
            "Object.absolutePosition 256/200/256",
            "Object.name Crate1",
            "Object.create Rock",
            "Object.absolutePosition 300/40/200",
            "Object.create Rock",
            "Object.absolutePosition 200/40/320"),
    }
    files.update(effect_files())
    return files


# Archives of the packed form: the folder packed, and where its archive goes.
PACKED = [
    ("Common", MOD + "Common.rfa"),
    ("objects", MOD + "Objects.rfa"),
    ("Animations", MOD + "Animations.rfa"),
    ("Levels/Demo", MOD + "Levels/Demo.rfa"),
]

# Files written with owner-only access, as the game writes them.
PRIVATE = {MOD + "Settings/ServerSettings.con", MOD + "Settings/AdminSettings.con",
           MOD + "Settings/banlist.con"}


class Refused(Exception):
    pass


def target(root, relative):
    """The path of a file below root; refuses anything that would leave it."""
    parts = relative.split("/")
    if os.path.isabs(relative) or "\\" in relative or any(p in ("", ".", "..") for p in parts):
        raise Refused("refused path %r: not a plain name below the root" % relative)
    path = os.path.join(root, *parts)
    real_root = os.path.realpath(root)
    if os.path.commonpath([real_root, os.path.realpath(path)]) != real_root:
        raise Refused("refused path %r: it leads out of the root" % relative)
    return path


def check_existing(root, files, folders):
    """Stops before writing when a file or folder would be replaced."""
    for relative, data in files.items():
        path = target(root, relative)
        if os.path.islink(path) or (os.path.lexists(path) and not os.path.isfile(path)):
            raise Refused("%s exists and is not a plain file" % path)
        if os.path.isfile(path):
            with open(path, "rb") as existing:
                if existing.read() != data:
                    raise Refused("%s exists with other content; nothing was written" % path)
    for relative in folders:
        path = target(root, relative)
        if os.path.lexists(path) and (os.path.islink(path) or not os.path.isdir(path)):
            raise Refused("%s exists and is not a folder" % path)


def write_files(root, files, folders, mtime=None):
    for relative in folders:
        os.makedirs(target(root, relative), exist_ok=True)
    for relative, data in files.items():
        path = target(root, relative)
        if os.path.isfile(path):
            continue  # same bytes, checked before
        os.makedirs(os.path.dirname(path), exist_ok=True)
        mode = 0o600 if relative in PRIVATE else 0o644
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)
        with os.fdopen(fd, "wb") as out:
            out.write(data)
        if mtime is not None:
            os.utime(path, (mtime, mtime))


def without_filler(archive):
    """The archive with its header's filler zeroed. The writer fills header
    bytes 8 to 150 with random numbers that no reader looks at; zeros keep the
    generated archives the same from run to run."""
    if len(archive) < FLAT_HEADER_SIZE:
        raise Refused("archive shorter than its header")
    return archive[:8] + bytes(143) + archive[151:]


def pack(halvo, files):
    """Archives of the content, made in a private scratch folder that holds
    the mod (the tool starts the engine there); name -> bytes."""
    archives = {}
    # The archive tool leaves empty files out; an empty script must still be
    # found, so it says in a comment that it is empty.
    files = {name: (data or lines("rem empty")) if not name.startswith(MOD) else data
             for name, data in files.items()}
    with tempfile.TemporaryDirectory(prefix="halvo-demo-") as scratch:
        write_files(scratch, files, [], FIXED_TIME)
        for folder, destination in PACKED:
            # Per-user files of the tool stay in the scratch folder too.
            env = dict(os.environ, XDG_DATA_HOME=os.path.join(scratch, "user"))
            done = subprocess.run([halvo, "+makeArchive", folder], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
            made = os.path.join(scratch, *(folder + ".rfa").split("/"))
            if done.returncode != 0 or not os.path.isfile(made):
                last = done.stderr.decode(errors="replace").strip().splitlines()[-3:]
                raise Refused("Halvo +makeArchive %s failed (exit %d): %s"
                              % (folder, done.returncode, " / ".join(last)))
            with open(made, "rb") as archive:
                archives[destination] = without_filler(archive.read())
    return archives


def main(argv):
    parser = argparse.ArgumentParser(description="Writes the demo mod below ROOT.")
    parser.add_argument("root", help="the game folder to write (made when missing)")
    parser.add_argument("--packed", action="store_true",
                        help="content in the mod's archives instead of loose files")
    parser.add_argument("--halvo", help="the Halvo program that makes the archives (with --packed)")
    args = parser.parse_args(argv)
    if args.packed and not args.halvo:
        parser.error("--packed needs --halvo")
    try:
        files = settings_files()
        content = content_files()
        if args.packed:
            files.update(pack(os.path.abspath(args.halvo), {**files, **content}))
        else:
            files.update(content)
        folders = [MOD + "Logs"]
        os.makedirs(args.root, exist_ok=True)
        check_existing(args.root, files, folders)
        write_files(args.root, files, folders)
    except (Refused, OSError, subprocess.SubprocessError) as error:
        print("make_demo: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
