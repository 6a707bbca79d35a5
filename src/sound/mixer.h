#pragma once
// The program's one audio device on SDL2_mixer: opened on first use (falling back to
// SDL's silent "dummy" driver when there is no sound device, so that timing stays the
// same), one mixer channel per name, closed when the program ends.
#include <QByteArray>
#include <QString>

struct Mix_Chunk;

namespace sound::mixer {

// The rate the device is opened at; sounds of other rates are resampled once, at load.
inline constexpr int kDeviceRate = 48000;

// Opens the device on the first call; false only when not even the dummy driver opens.
bool ensureOpen();

// Whether the device has been opened (closing a channel never opens it).
bool isOpen();

// The channel that belongs to a name; every name keeps its own channel.
int channelFor(const QString& name);

// Decodes a whole file's bytes into a chunk in the device format (WAV, MP3, MIDI are
// told apart by content). trimTail cuts the near-silence a rendered MIDI carries at
// its end. nullptr on failure.
Mix_Chunk* loadChunk(const QByteArray& bytes, bool trimTail);

// 16-bit mono PCM at the given rate, converted to the device format (resampled with SDL's
// band-limited resampler where the rate is another). nullptr on failure.
Mix_Chunk* chunkFromPcm(const qint16* samples, int count, int rate);

// Gives the channel its sound (halting and freeing the one it held); nullptr empties it.
void setChunk(int channel, Mix_Chunk* chunk);
bool hasChunk(int channel);

void play(int channel);  // from the start
void halt(int channel);
bool playing(int channel);

// Blocks the calling thread without running the event loop until the channel is silent.
void waitUntilDone(int channel);

// Trims the tail of a 16-bit interleaved buffer: returns the byte length to keep so that
// only near-silence (below threshold) after the last audible sample is dropped, keeping
// keepMs of it.
quint32 trimmedLength(const qint16* samples, quint32 byteLength, int channels, int rate, int threshold, int keepMs);

// Name of the SDL audio driver in use, empty before the device is open.
QString driverName();

}  // namespace sound::mixer
