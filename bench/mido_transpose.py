"""What a user would otherwise write: remap the notes of every .mid file of a folder with mido.

usage: mido_transpose.py SOURCE_FOLDER TARGET_FOLDER MAP SUFFIX
  MAP  "36:38,38:36,...": note-on and note-off events of listed notes get the mapped note, those
       of unlisted notes are removed; a file in which no note number changes is not written.
"""
import os
import sys

import mido


def main():
    source, target, note_map, suffix = sys.argv[1:5]
    mapping = {}
    for pair in filter(None, note_map.split(",")):
        a, b = pair.split(":")
        mapping[int(a)] = int(b)
    for name in sorted(os.listdir(source)):
        if not name.lower().endswith(".mid"):
            continue
        song = mido.MidiFile(os.path.join(source, name), clip=True)
        changed = 0
        for i, track in enumerate(song.tracks):
            rebuilt = mido.MidiTrack()
            carry = 0
            for msg in track:
                if msg.type in ("note_on", "note_off"):
                    if msg.note not in mapping:
                        carry += msg.time
                        continue
                    if mapping[msg.note] != msg.note:
                        changed += 1
                        msg = msg.copy(note=mapping[msg.note])
                rebuilt.append(msg.copy(time=msg.time + carry))
                carry = 0
            song.tracks[i] = rebuilt
        if changed:
            song.save(os.path.join(target, name[:-4] + suffix + ".mid"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
