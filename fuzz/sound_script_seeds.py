#!/usr/bin/env python3
"""Seeds of the sound script fuzz target: the demo generator's scripts and
small scripts of every line form, with further files of the folder after
"@@file <name>" lines (nested, cyclic and missing includes, map blocks,
effect blocks in any order, a long line).

    python3 fuzz/sound_script_seeds.py CORPUS   # CORPUS/sound_script/*.ssc
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_demo  # noqa: E402


def with_files(main, **files):
    """The main script followed by the other files of its folder."""
    text = main
    for name, body in files.items():
        text += "\n@@file " + name.replace("__", "/") + "\n" + body
    return text


def seeds():
    demo = {name.rsplit("/", 1)[1]: data.decode() for name, data in make_demo.sound_script_files().items()}
    out = {
        "demo_rifle": with_files(demo["rifle.ssc"], **{"common.ssc": demo["common.ssc"]}),
        "demo_car": with_files(demo["car.ssc"], **{"common.ssc": demo["common.ssc"]}),
        "comments_skips": "newPatch\nload a /* x\nload b */\nbeginSkip\nload c\nendSkip\n beginSkip\nload d\n"
                          "volume 0.5 /* half */\n*/\nendSkip\n",
        "levels": "#templateLevel LOW\nnewPatch\n#templateLevel HIGH\nload a\n#templateLevel\nload b\n",
        "maps": "#beginMap T\nA\nB\n#endMap\n#beginMap T\nC\n#endMap\nnewPatch\nload x#map <T::B>\n"
                "volume #map <T::C>\npriority #map(T::A)\npan #map <T:A>\nparam #map <U::A>\n"
                "newPatch #map <T::A>\n#beginMap Open\nnewPatch\n",
        "includes": with_files("newPatch\n#include inc.ssc\n#include missing.ssc\nload end\n",
                               **{"inc.ssc": "load inc\n#include sub/deep.ssc\n#beginMap M\nX\n",
                                  "sub__deep.ssc": "load deep\n#include more.ssc\n",
                                  "sub__more.ssc": "#endMap\nload more#map <M::X>\n/* open comment"}),
        "cycle": with_files("newPatch\n#include a.ssc\n", **{"a.ssc": "load a\n#include b.ssc\n",
                                                              "b.ssc": "load b\n#include A.SSC\n#include ../s/main.ssc\n"}),
        "fan_out": with_files("newPatch\n" + "#include n.ssc\n" * 40,
                              **{"n.ssc": "#include n2.ssc\n" * 8, "n2.ssc": "load x\n"}),
        "effects": "newPatch\nparam 1\nload a.wav\nendEffect\ntrigger Volume\nbeginEffect\ncontrolSource Extern 2\n"
                   "controlDestination Controller\ncontrolDestination Volume\nenvelope Ramp\nparam 0\nparam 20\n"
                   "param 0\nparam 1\nparam 7\nparam 1\nparam 9\nparamController 3\nendEffect\nbeginEffect\n"
                   "paramController 3\nparamController 0\nbeginEffect\ncontrolSource Speedy\nenvelope Linear\n"
                   "endEffect\nbeginEffect\ncontrolSource TimeRelease\ncontrolDestination Pitch\nenvelope Linear\n"
                   "endEffect\ntrigger Volume\ntrigger Release\nbeginEffect\ntrigger Volume\n",
        "keywords": "load early\nnewPatch\nstream @ROOT/s.wav\nstereo\nloop\nvolume 0.5dB\npan -1\nminDistance 7m\n"
                    "priority 99999999999\ntrigger Later\nrandomStartPitch -0.1,0.2\nrandomPlay x2\n"
                    "relativePosition 1/2/3\ndopplerOff\nstop immediate\nstop FinishSample  \naddGroup Volume Menu\n"
                    "addGroup Menu\nload\t@Language/x.wav\nparamController -1\n",
        "long_line": "newPatch\nload " + "x" * 70000 + "\nload b\r\nvolume 1",
    }
    return out


def main(argv):
    folder = os.path.join(argv[1], "sound_script")
    os.makedirs(folder, exist_ok=True)
    for name, text in seeds().items():
        with open(os.path.join(folder, name + ".ssc"), "wb") as f:
            f.write(text.encode("latin-1"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
