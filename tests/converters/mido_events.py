"""Prints the events of MIDI files as the mido library reads them, one line per event in
the CSV form of our converters, so that tests can compare them with our own output.

Usage: mido_events.py FILE...   Each file's lines follow a line "=== FILE".

mido does not tell a sysex event with or without its closing F7 from a sysex packet, so
every sysex event is printed as "Sysex_data, length, bytes" with the F0 and F7 removed.
"""
import sys

import mido
from mido.midifiles.meta import _key_signature_encode, _smpte_framerate_encode

TEXTS = {
    'text': ('Text_t', 'text'),
    'copyright': ('Copyright_t', 'text'),
    'track_name': ('Title_t', 'name'),
    'instrument_name': ('Instrument_name_t', 'name'),
    'lyrics': ('Lyric_t', 'text'),
    'marker': ('Marker_t', 'text'),
    'cue_marker': ('Cue_point_t', 'text'),
}


def quoted(data):
    out = '"'
    for b in data:
        if b == 0x22:
            out += '""'
        elif b == 0x5C:
            out += '\\\\'
        elif b < 0x20 or b >= 0x7F:
            out += '\\%03o' % b
        else:
            out += chr(b)
    return out + '"'


def fields(*values):
    return ', '.join(str(v) for v in values)


def with_bytes(data):
    return [len(data)] + list(data)


def record(msg):
    t = msg.type
    if t == 'note_off':
        return fields('Note_off_c', msg.channel, msg.note, msg.velocity)
    if t == 'note_on':
        return fields('Note_on_c', msg.channel, msg.note, msg.velocity)
    if t == 'polytouch':
        return fields('Poly_aftertouch_c', msg.channel, msg.note, msg.value)
    if t == 'control_change':
        return fields('Control_c', msg.channel, msg.control, msg.value)
    if t == 'program_change':
        return fields('Program_c', msg.channel, msg.program)
    if t == 'aftertouch':
        return fields('Channel_aftertouch_c', msg.channel, msg.value)
    if t == 'pitchwheel':
        return fields('Pitch_bend_c', msg.channel, msg.pitch + 8192)
    if t == 'sysex':
        return fields('Sysex_data', *with_bytes(msg.data))
    if t in TEXTS:
        name, attribute = TEXTS[t]
        return name + ', ' + quoted(getattr(msg, attribute).encode('latin1'))
    if t == 'sequence_number':
        return fields('Sequence_number', msg.number)
    if t == 'channel_prefix':
        return fields('Channel_prefix', msg.channel)
    if t == 'midi_port':
        return fields('MIDI_port', msg.port)
    if t == 'set_tempo':
        return fields('Tempo', msg.tempo)
    if t == 'smpte_offset':
        hour = (_smpte_framerate_encode[msg.frame_rate] << 6) | msg.hours
        return fields('SMPTE_offset', hour, msg.minutes, msg.seconds, msg.frames, msg.sub_frames)
    if t == 'time_signature':
        return fields('Time_signature', msg.numerator, msg.denominator.bit_length() - 1,
                      msg.clocks_per_click, msg.notated_32nd_notes_per_beat)
    if t == 'key_signature':
        key, mode = _key_signature_encode[msg.key]
        return fields('Key_signature', key) + ', ' + ('"minor"' if mode else '"major"')
    if t == 'sequencer_specific':
        return fields('Sequencer_specific', *with_bytes(msg.data))
    if t == 'device_name':
        return fields('Unknown_meta_event', 9, *with_bytes(msg.name.encode('latin1')))
    if t == 'unknown_meta':
        return fields('Unknown_meta_event', msg.type_byte, *with_bytes(msg.data))
    if t == 'end_of_track':
        return 'End_track'
    raise ValueError('unexpected message ' + repr(msg))


def dump(path):
    midi = mido.MidiFile(path)
    lines = [fields(0, 0, 'Header', midi.type, len(midi.tracks), midi.ticks_per_beat & 0xFFFF)]
    for number, track in enumerate(midi.tracks, 1):
        lines.append(fields(number, 0, 'Start_track'))
        time = 0
        for msg in track:
            time += msg.time
            lines.append(fields(number, time, record(msg)))
    lines.append('0, 0, End_of_file')
    return lines


def main():
    for path in sys.argv[1:]:
        print('=== ' + path)
        try:
            print('\n'.join(dump(path)))
        except Exception as e:  # reported as a line the test shows
            print('mido failed: %s: %s' % (type(e).__name__, e))


if __name__ == '__main__':
    main()
