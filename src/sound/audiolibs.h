#pragma once
// SDL2 and SDL2_mixer, opened at their first use, not when the program starts: loading
// them (with FluidSynth, JACK, PulseAudio and the rest they pull in) took about as long as
// a bare Qt window needs to show. The functions the program calls are reached through
// these tables, looked up once; where a library cannot be opened, each of its functions
// fails the way the library reports a failure (an error result, a null pointer), so the
// program goes on without sound.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

namespace sound {

struct SdlApi {
    int (*initSubSystem)(Uint32 flags);
    void (*quitSubSystem)(Uint32 flags);
    SDL_bool (*setHint)(const char* name, const char* value);
    SDL_bool (*setHintWithPriority)(const char* name, const char* value, SDL_HintPriority priority);
    const char* (*currentAudioDriver)();
    SDL_RWops* (*rwFromConstMem)(const void* mem, int size);
    SDL_AudioStatus (*audioDeviceStatus)(SDL_AudioDeviceID device);
    void (*lockAudioDevice)(SDL_AudioDeviceID device);
    void (*unlockAudioDevice)(SDL_AudioDeviceID device);
    // SDL's band-limited resampler.
    SDL_AudioStream* (*newAudioStream)(SDL_AudioFormat fromFormat, Uint8 fromChannels, int fromRate,
                                       SDL_AudioFormat toFormat, Uint8 toChannels, int toRate);
    int (*audioStreamPut)(SDL_AudioStream* stream, const void* data, int length);
    int (*audioStreamFlush)(SDL_AudioStream* stream);
    int (*audioStreamAvailable)(SDL_AudioStream* stream);
    int (*audioStreamGet)(SDL_AudioStream* stream, void* data, int length);
    void (*freeAudioStream)(SDL_AudioStream* stream);
};
const SdlApi& sdlLib();

struct MixerApi {
    int (*init)(int flags);
    void (*quit)();
    int (*openAudio)(int rate, Uint16 format, int channels, int chunkSize);
    void (*closeAudio)();
    int (*querySpec)(int* rate, Uint16* format, int* channels);
    int (*allocateChannels)(int count);
    Mix_Chunk* (*loadWav)(SDL_RWops* source, int freeSource);
    void (*freeChunk)(Mix_Chunk* chunk);
    int (*playChannel)(int channel, Mix_Chunk* chunk, int loops);
    int (*haltChannel)(int channel);
    int (*playing)(int channel);
    void (*pause)(int channel);
    void (*resume)(int channel);
    int (*setSoundFonts)(const char* paths);
    void (*setPostMix)(void (*mix)(void* arg, Uint8* stream, int length), void* arg);
};
const MixerApi& mixerLib();

}  // namespace sound
