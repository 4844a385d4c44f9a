"""Independent checks of remapped MIDI files with mido, a reader written by others.

usage:
  mido_notes.py counts FILE...
      prints JSON: {file: {channel (from 1): {note: notes}}}, where notes counts note-on
      messages with a velocity above 0
  mido_notes.py compare SOURCE OUTPUT MAP CHANNELS
      MAP "36:38,38:36"; CHANNELS "10" or "1,10" (from 1) or "all". Exit status 0 when the
      output holds, track by track at the same absolute times, every message of the source,
      except that note-on, note-off and key-pressure messages on the channels named have their
      note mapped, or are gone when the map does not list it (or it is 0); otherwise 1 with
      the first difference on standard error.
"""
import json
import sys

import mido

NOTE_TYPES = ("note_on", "note_off", "polytouch")


def absolute(track):
    now = 0
    out = []
    for msg in track:
        now += msg.time
        out.append((now, msg.copy(time=0)))
    return out


def counts(files):
    result = {}
    for name in files:
        per = {}
        for track in mido.MidiFile(name, clip=True).tracks:
            for msg in track:
                if msg.type == "note_on" and msg.velocity > 0:
                    ch = per.setdefault(str(msg.channel + 1), {})
                    ch[str(msg.note)] = ch.get(str(msg.note), 0) + 1
        result[name] = per
    print(json.dumps(result))
    return 0


def compare(source, output, note_map, channels):
    mapping = {}
    for pair in filter(None, note_map.split(",")):
        a, b = pair.split(":")
        mapping[int(a)] = int(b)
    chosen = set(range(16)) if channels == "all" else {int(c) - 1 for c in channels.split(",")}
    src = mido.MidiFile(source, clip=True)
    out = mido.MidiFile(output, clip=True)
    if (src.type, src.ticks_per_beat, len(src.tracks)) != (out.type, out.ticks_per_beat, len(out.tracks)):
        print("header differs", file=sys.stderr)
        return 1
    for number, (a, b) in enumerate(zip(src.tracks, out.tracks)):
        expected = []
        for when, msg in absolute(a):
            if msg.type in NOTE_TYPES and msg.channel in chosen:
                if msg.note == 0 or msg.note not in mapping:
                    continue
                msg = msg.copy(note=mapping[msg.note])
            expected.append((when, msg))
        got = absolute(b)
        if got != expected:
            for i, (e, g) in enumerate(zip(expected + [None] * len(got), got + [None] * len(expected))):
                if e != g:
                    print(f"track {number}, event {i}: expected {e}, got {g}", file=sys.stderr)
                    return 1
    return 0


def main():
    if sys.argv[1] == "counts":
        return counts(sys.argv[2:])
    return compare(*sys.argv[2:6])


if __name__ == "__main__":
    sys.exit(main())
