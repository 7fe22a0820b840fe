#!/usr/bin/env python3
"""Measures the capture of the sound mix test (tests/e2e/sound_mix.sh).

The capture is one 16-bit stereo WAVE from the client's first start to its
quit, across the restart at the map change. Levels are RMS values of 50 ms
windows (both channels, as tests/e2e/sound_levels.py measures them), in
dBFS; a frequency is counted by upward zero crossings.

    sound_mix.py <capture.wav> --wind <begin> <end> --run <begin> <end>
        --ridge <begin> <end> --quit <seconds> --ended <seconds>

--wind is a span of the first level's ambient sound alone, --run one in
which the soldier runs and fires, --ridge one of the second level's ambient
sound, --quit and --ended the seconds to the quit and to the exit; all are
seconds from the client's start. Prints one line per check, "ok: ..." or
"FAIL: ...", with the figures; exits 1 when a check failed.
"""
import argparse
import struct
import sys

import sound_levels
from sound_levels import WINDOW, Checks, db

# A repeat of the ambient sound shorter than this is heard as a loop.
REPEAT_SECONDS = 3.0
# The 16-bit mixer dithers: a sound that repeats differs by a step or two.
DITHER = 3
# The ambient sound lies far below the crossings' threshold of louder sounds.
AMBIENT_THRESHOLD = 0.0005


class Capture(sound_levels.Capture):
    def __init__(self, path):
        with open(path, "rb") as f:
            raw = f.read()
        self.size = len(raw)
        self.header_ok = (len(raw) >= 44 and raw[0:4] == b"RIFF" and raw[8:16] == b"WAVEfmt " and
                          struct.unpack_from("<IHH", raw, 16) == (16, 1, 2) and
                          struct.unpack_from("<H", raw, 34)[0] == 16 and raw[36:40] == b"data")
        self.sizes_ok = self.header_ok and struct.unpack_from("<II", raw, 4)[0] == len(raw) - 8 and \
            struct.unpack_from("<I", raw, 40)[0] == len(raw) - 44
        super().__init__(path)
        data = raw[44:44 + (len(raw) - 44) // 4 * 4]
        self.left = struct.unpack("<%dh" % (len(data) // 2), data)[0::2]

    def seconds(self):
        return len(self.mono) / self.rate

    def rms(self, begin, end):
        return self.rms_of(self.mono[int(begin * self.rate):int(end * self.rate)])

    def repeat(self, begin, end):
        """The shortest lag (0.1 s or more) at which a 0.2 s block from the
        span's start comes again within the span, sample for sample but for
        the mixer's dither, or None."""
        first, last = int(begin * self.rate), int(end * self.rate)
        size = int(0.2 * self.rate)
        left = self.left
        # A few samples spread over the block rule out most lags at once.
        probes = range(first, first + size, size // 32)
        for lag in range(int(0.1 * self.rate), last - size - first):
            if all(abs(left[i] - left[i + lag]) <= DITHER for i in probes) and \
                    all(abs(left[i] - left[i + lag]) <= DITHER for i in range(first, first + size)):
                return lag / self.rate
        return None


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] if ordered else 0.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("capture")
    for span in ("--wind", "--run", "--ridge"):
        parser.add_argument(span, type=float, nargs=2, required=True)
    parser.add_argument("--quit", type=float, required=True)
    parser.add_argument("--ended", type=float, required=True)
    args = parser.parse_args()
    c = Capture(args.capture)
    check = Checks()

    check(c.sizes_ok, "one 16-bit stereo WAVE whose sizes agree with its %d bytes" % c.size)
    check(0.9 * args.quit <= c.seconds() <= 1.1 * args.ended + 0.5,
          "%.2f s long, the run from the first start to the quit (%.2f s, %.2f s to the exit)" %
          (c.seconds(), args.quit, args.ended))

    # The first level's wind alone: soft, and no loop of a few seconds.
    wind = c.rms(*args.wind)
    span = args.wind[1] - args.wind[0]
    check(span >= REPEAT_SECONDS + 0.3 and wind > AMBIENT_THRESHOLD,
          "the wind alone over %.1f s, %.1f dBFS" % (span, db(wind)))
    lag = c.repeat(*args.wind)
    check(lag is None, "the wind does not repeat sample for sample within %.1f s%s" %
          (span, "" if lag is None else " (it repeats after %.2f s)" % lag))

    # The run: shots are the loudest windows; from a second after each, the
    # steps over the wind.
    levels = [c.levels[i] for i in c.span(*args.run)]
    loudest = max(levels or [0.0])
    shots = [i for i, v in enumerate(levels) if v > loudest / 3.0 and (i == 0 or levels[i - 1] <= loudest / 3.0)]
    quiet = [v for i, v in enumerate(levels) if not any(-2 <= i - s < int(1.0 / WINDOW) for s in shots)]
    steps = percentile(quiet, 0.9)
    check(len(shots) >= 2 and len(quiet) >= 20, "%d shots and %.1f s of running between them" %
          (len(shots), len(quiet) * WINDOW))
    check(steps >= wind * 10 ** (10 / 20.0), "the steps %.1f dB above the wind (%.1f dBFS)" %
          (db(steps / max(wind, 1e-9)), db(steps)))
    check(loudest >= steps * 10 ** (15 / 20.0) and loudest >= wind * 10 ** (30 / 20.0),
          "the shots %.1f dB above the steps, %.1f dB above the wind (%.1f dBFS)" %
          (db(loudest / max(steps, 1e-9)), db(loudest / max(wind, 1e-9)), db(loudest)))

    # After the map change the second level's rain, in the same file:
    # brighter than the wind.
    rain = c.rms(*args.ridge)
    low = c.frequency(*args.wind, threshold=AMBIENT_THRESHOLD)
    high = c.frequency(*args.ridge, threshold=AMBIENT_THRESHOLD)
    check(rain > AMBIENT_THRESHOLD and high > 2.0 * low,
          "then the second level's rain, %.1f dBFS at %.0f Hz (the wind's %.0f Hz)" % (db(rain), high, low))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
