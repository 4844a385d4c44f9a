"""Checks a transposed MIDI file against its source with mido, a reader written by others.

usage: check_transposed.py SOURCE OUTPUT MAP CHANGES
  MAP      the note map as "36:38,38:36,42:42"; notes it does not list must be gone
  CHANGES  how many note numbers the run reported as changed

Every note-on and note-off of the source must appear in the output with its note mapped, at the
same absolute time in the same track, unless its note is unlisted; every other event must be
unchanged. Exit status 0 when all holds; otherwise the first difference on standard error and 1.
"""
import sys

import mido


def absolute(track):
    now = 0
    events = []
    for msg in track:
        now += msg.time
        events.append((now, msg.copy(time=0)))
    return events


def main():
    source, output, note_map, changes = sys.argv[1:5]
    mapping = {}
    for pair in filter(None, note_map.split(",")):
        a, b = pair.split(":")
        mapping[int(a)] = int(b)
    src = mido.MidiFile(source)
    out = mido.MidiFile(output)
    if (src.type, src.ticks_per_beat, len(src.tracks)) != (out.type, out.ticks_per_beat, len(out.tracks)):
        print("header differs", file=sys.stderr)
        return 1
    changed = 0
    for number, (a, b) in enumerate(zip(src.tracks, out.tracks)):
        expected = []
        for when, msg in absolute(a):
            if msg.type in ("note_on", "note_off"):
                if msg.note not in mapping:
                    continue
                if mapping[msg.note] != msg.note:
                    changed += 1
                msg = msg.copy(note=mapping[msg.note])
            expected.append((when, msg))
        got = absolute(b)
        if got != expected:
            for i, (e, g) in enumerate(zip(expected + [None] * len(got), got + [None] * len(expected))):
                if e != g:
                    print(f"track {number}, event {i}: expected {e}, got {g}", file=sys.stderr)
                    return 1
    if changed != int(changes):
        print(f"{changed} notes changed, the run reported {changes}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
