#!/usr/bin/env python3
"""Measures a captured run of the sound gate (tests/e2e/sound_gate.sh).

The capture is a 16-bit stereo WAVE that follows the client's clock from its
start. Its levels are RMS values of 50 ms windows (both channels); a
frequency is counted by upward zero crossings. The scripted keyboard's ticks
(30 a second) reach the capture late by the start-up before the first input
sample and the sound update's step: that offset is taken from the first step
of the run, and every other tick-driven event is checked against it.

    sound_levels.py <capture.wav> --marker <s> --run <first> <last>
        --fire <tick> --throttle <first> <last> --exit <tick> --ambient <s>

--marker and --ambient are the seconds after the start at which the test
loaded the marker script and the ambient sound. Prints one line per check,
"ok: ..." or "FAIL: ...", and the measured figures; exits 1 when a check
failed.
"""
import argparse
import math
import struct
import sys
import wave

WINDOW = 0.05
TICK = 1.0 / 30.0
# Below this (-66 dBFS) nothing sounds; the level's ambient sound, the
# softest thing it plays, stays above it.
QUIET = 0.0005


def read(path):
    with wave.open(path) as w:
        rate, channels, frames = w.getframerate(), w.getnchannels(), w.getnframes()
        data = w.readframes(frames)
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    mono = [sum(samples[i:i + channels]) / (channels * 32768.0) for i in range(0, len(samples), channels)]
    return rate, mono


class Capture:
    def __init__(self, path):
        self.rate, self.mono = read(path)
        size = int(self.rate * WINDOW)
        self.levels = [self.rms_of(self.mono[i:i + size]) for i in range(0, len(self.mono) - size + 1, size)]

    @staticmethod
    def rms_of(part):
        return math.sqrt(sum(v * v for v in part) / len(part)) if part else 0.0

    def window(self, seconds):
        return max(0, min(len(self.levels) - 1, int(seconds / WINDOW)))

    def span(self, begin, end):
        """Window indexes whose start lies in [begin, end)."""
        return range(self.window(begin), self.window(end))

    def frequency(self, begin, end, threshold=0.002):
        """Upward zero crossings a second over [begin, end); a crossing
        counts only after the signal went below -threshold."""
        part = self.mono[int(begin * self.rate):int(end * self.rate)]
        crossings, first, last, armed = 0, 0, 0, False
        for i in range(1, len(part)):
            if part[i] < -threshold:
                armed = True
            if armed and part[i - 1] < 0.0 <= part[i]:
                first = i if crossings == 0 else first
                last, crossings, armed = i, crossings + 1, False
        return (crossings - 1) * self.rate / (last - first) if crossings > 1 else 0.0

    def peaks(self, begin, end, floor):
        """Times of the windows above the floor that rise above the window before."""
        out = []
        for i in self.span(begin, end):
            if self.levels[i] > floor and (i == 0 or self.levels[i] > self.levels[i - 1]) and \
                    (i + 1 >= len(self.levels) or self.levels[i] >= self.levels[i + 1]):
                out.append(i * WINDOW)
        return out


def db(ratio):
    return 20.0 * math.log10(max(ratio, 1e-9))


class Checks:
    """Prints each check as "ok: ..." or "FAIL: ..." and keeps the failed ones."""

    def __init__(self):
        self.failed = []

    def __call__(self, ok, text):
        print(("ok: " if ok else "FAIL: ") + text)
        if not ok:
            self.failed.append(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("capture")
    parser.add_argument("--marker", type=float, required=True)
    parser.add_argument("--run", type=int, nargs=2, required=True)
    parser.add_argument("--fire", type=int, required=True)
    parser.add_argument("--throttle", type=int, nargs=2, required=True)
    parser.add_argument("--exit", type=int, required=True)
    parser.add_argument("--ambient", type=float, required=True)
    args = parser.parse_args()
    c = Capture(args.capture)
    check = Checks()

    # The marker: a 0.3 s tone of 1 kHz where the test loaded it (the
    # level's wind before it is softer and has no such pitch).
    loud = [i * WINDOW for i in c.span(args.marker - 1.0, args.marker + 2.0)
            if c.levels[i] > 0.15 and abs(c.frequency(i * WINDOW, (i + 1) * WINDOW) - 1000.0) < 150.0]
    marker = loud[0] if loud else -1.0
    tone = c.frequency(marker, marker + 0.1) if loud else 0.0
    check(bool(loud) and abs(tone - 1000.0) < 100.0 and len(loud) <= 8,
          "the marker sounds once, at %.2f s (loaded at %.2f s), at %.0f Hz" % (marker, args.marker, tone))

    # The run: steps at the soldier's run interval (0.37 to 0.395 s, on
    # 1/15 s sound updates), the first one giving the ticks' offset.
    run_begin, run_end = args.run[0] * TICK, args.run[1] * TICK
    quiet = sorted(c.levels[i] for i in c.span(run_begin - 2.0, run_begin))[:10]
    floor = max(0.002, 3.0 * (sum(quiet) / len(quiet) if quiet else 0.0))
    first = c.peaks(run_begin, run_begin + 3.0, floor)
    # The legs reach the run state four ticks after the key, with the
    # smoothed throttle.
    offset = first[0] - run_begin - 4 * TICK if first else 0.0
    steps = c.peaks(run_begin + offset - 0.01, run_end + offset + 0.05, floor)
    gaps = [round(b - a, 2) for a, b in zip(steps, steps[1:])]
    step_level = max([c.levels[c.window(t)] for t in steps] or [0.0])
    check(bool(first) and 0.0 <= offset < 3.0, "the first step %.2f s after the run's first tick" % (offset + 4 * TICK))
    check(len(steps) >= 5 and all(0.3 <= g <= 0.5 for g in gaps),
          "%d steps over the 2 s run, %.1f dBFS, gaps %s s" % (len(steps), db(step_level), gaps))

    # The shot: 20 dB above the steps within 0.15 s of the fire tick, 20 dB
    # down again within 0.5 s.
    fire = args.fire * TICK + offset
    near = list(c.span(fire - 0.15, fire + 0.2))
    shot = max(near, key=lambda i: c.levels[i]) if near else 0
    shot_level = c.levels[shot]
    after = c.levels[c.window(shot * WINDOW + 0.5)]
    check(shot_level >= 10.0 * step_level,
          "the shot %.1f dB above the steps at %.2f s (fire tick at %.2f s)" %
          (db(shot_level / max(step_level, 1e-9)), shot * WINDOW, fire))
    check(after <= shot_level / 10.0, "the shot %.1f dB down 0.5 s later" % db(shot_level / max(after, 1e-9)))

    # The engine: sounding over the whole throttle, its frequency rising by a third.
    begin, end = args.throttle[0] * TICK + offset, args.throttle[1] * TICK + offset
    levels = [c.levels[i] for i in c.span(begin, end)]
    low, high = c.frequency(begin, begin + 0.5), c.frequency(end - 0.5, end)
    check(bool(levels) and min(levels) > 0.005,
          "the engine sounds over the throttle, %.1f to %.1f dBFS" % (db(min(levels or [0])), db(max(levels or [0]))))
    check(low > 0.0 and high >= low * 4.0 / 3.0, "its frequency rises from %.0f Hz to %.0f Hz" % (low, high))

    # After he leaves, the ambient sound loaded again: a time of the test's
    # clock, which the marker ties to the capture's.
    loaded = args.ambient + (marker - args.marker)
    # The marker replaced the level's wind: with the engine stopped nothing
    # sounds. Measured over 0.6 s ending 0.3 s before the ambient sound (and
    # not before a second after he left): on a loaded machine the client may
    # take a moment to let him out, and the ambient sound's start is known
    # to the test's clock only within a tick or two, while an engine left
    # running sounds on throughout.
    leave = args.exit * TICK + offset
    between = [c.levels[i] for i in c.span(max(leave + 1.0, loaded - 0.9), loaded - 0.3)]
    loud = [i * WINDOW - leave for i in c.span(leave, loaded) if c.levels[i] >= QUIET]
    check(len(between) >= 8 and max(between) < QUIET,
          "after he left nothing sounds until the ambient sound, %.1f dBFS at most (sounding until %.2f s after)"
          % (db(max(between or [0])), max(loud or [0.0])))
    ambient = [c.levels[i] for i in c.span(loaded + 0.3, len(c.levels) * WINDOW - 0.3)]
    check(len(ambient) > 10 and min(ambient) > QUIET and max(ambient) < shot_level,
          "then the ambient sound, %.1f to %.1f dBFS" % (db(min(ambient or [0])), db(max(ambient or [0]))))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
