#pragma once
// The longest a sound may play, enforced on the file before it is decoded: the decoder
// renders a whole file into memory, and a few bytes of MIDI or MP3 can say hours.
#include <QByteArray>

namespace sound {

// A standard MIDI file that plays longer than maxSeconds, cut there (every track ends at
// that moment); a shorter one as it is. Empty when the file does not parse.
QByteArray capMidi(const QByteArray& smf, double maxSeconds);

// An MPEG audio stream cut after the frame that reaches maxSeconds; shorter ones as they are.
QByteArray capMpeg(const QByteArray& mp3, double maxSeconds);

// A RIFF wave file whose samples play longer than maxSeconds, its data chunk cut there
// (a 64 MB file of 8 kHz samples would decode to well over a gigabyte); shorter ones,
// and files whose chunks do not parse, as they are.
QByteArray capWave(const QByteArray& wav, double maxSeconds);

// Any of the above as the content says (a MIDI or MPEG file under any name); other
// files as they are.
QByteArray capPlayLength(const QByteArray& bytes, double maxSeconds);

}  // namespace sound
