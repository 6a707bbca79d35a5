// The sound and speech libraries (SDL2_mixer with FluidSynth, JACK, PulseAudio and the
// rest it pulls in; espeak-ng) are opened at their first call, not when the program
// starts: loading them took about as long as a bare Qt window needs to show. Each function
// the program calls is defined here and hands on to the library's own, looked up once.
// Where a library cannot be opened, its calls fail the way the library reports a failure
// (an error result, a null pointer), so the program goes on without sound or speech.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <cstdio>

namespace {

// The libraries by their Debian 12 sonames, as the package depends on them.
void* library(const char* soname) {
    void* h = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!h) std::fprintf(stderr, "%s\n", dlerror());
    return h;
}

void* sdl() {
    static void* h = library("libSDL2-2.0.so.0");
    return h;
}
void* mixer() {
    static void* h = library("libSDL2_mixer-2.0.so.0");
    return h;
}
void* espeak() {
    static void* h = library("libespeak-ng.so.1");
    return h;
}

template <typename Fn>
Fn lookUp(void* handle, const char* name) {
    return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

}  // namespace

// One function: its library, result, name, parameters, the arguments passed on, and what
// it returns when the library is missing.
#define DOR4_FORWARD(lib, ret, name, params, args, missing) \
    extern "C" ret name params {                            \
        using Fn = ret(*) params;                           \
        static const Fn fn = lookUp<Fn>(lib(), #name);      \
        return fn ? fn args : missing;                      \
    }
#define DOR4_FORWARD_VOID(lib, name, params, args)     \
    extern "C" void name params {                      \
        using Fn = void(*) params;                     \
        static const Fn fn = lookUp<Fn>(lib(), #name); \
        if (fn) fn args;                               \
    }

DOR4_FORWARD(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
DOR4_FORWARD_VOID(sdl, SDL_QuitSubSystem, (Uint32 flags), (flags))
DOR4_FORWARD(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
DOR4_FORWARD(sdl, SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority p),
             (name, value, p), SDL_FALSE)
DOR4_FORWARD(sdl, const char*, SDL_GetCurrentAudioDriver, (void), (), nullptr)
DOR4_FORWARD(sdl, SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)
DOR4_FORWARD(sdl, SDL_AudioStatus, SDL_GetAudioDeviceStatus, (SDL_AudioDeviceID dev), (dev), SDL_AUDIO_STOPPED)
DOR4_FORWARD_VOID(sdl, SDL_LockAudioDevice, (SDL_AudioDeviceID dev), (dev))
DOR4_FORWARD_VOID(sdl, SDL_UnlockAudioDevice, (SDL_AudioDeviceID dev), (dev))

DOR4_FORWARD(mixer, int, Mix_Init, (int flags), (flags), 0)
DOR4_FORWARD_VOID(mixer, Mix_Quit, (void), ())
DOR4_FORWARD(mixer, int, Mix_OpenAudio, (int rate, Uint16 format, int channels, int chunk),
             (rate, format, channels, chunk), -1)
DOR4_FORWARD_VOID(mixer, Mix_CloseAudio, (void), ())
DOR4_FORWARD(mixer, int, Mix_QuerySpec, (int* rate, Uint16* format, int* channels), (rate, format, channels), 0)
DOR4_FORWARD(mixer, int, Mix_AllocateChannels, (int n), (n), 0)
DOR4_FORWARD(mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
DOR4_FORWARD_VOID(mixer, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
DOR4_FORWARD(mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
DOR4_FORWARD(mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
DOR4_FORWARD(mixer, int, Mix_Playing, (int channel), (channel), 0)
DOR4_FORWARD_VOID(mixer, Mix_Pause, (int channel), (channel))
DOR4_FORWARD_VOID(mixer, Mix_Resume, (int channel), (channel))
DOR4_FORWARD(mixer, int, Mix_SetSoundFonts, (const char* paths), (paths), 0)
DOR4_FORWARD_VOID(mixer, Mix_SetPostMix, (void(SDLCALL * mix)(void*, Uint8*, int), void* arg), (mix, arg))

DOR4_FORWARD(espeak, int, espeak_Initialize, (espeak_AUDIO_OUTPUT output, int buflength, const char* path, int options),
             (output, buflength, path, options), -1)
DOR4_FORWARD_VOID(espeak, espeak_SetSynthCallback, (t_espeak_callback * callback), (callback))
DOR4_FORWARD(espeak, espeak_ERROR, espeak_Synth,
             (const void* text, size_t size, unsigned int position, espeak_POSITION_TYPE type, unsigned int end,
              unsigned int flags, unsigned int* id, void* data),
             (text, size, position, type, end, flags, id, data), EE_INTERNAL_ERROR)
DOR4_FORWARD(espeak, espeak_ERROR, espeak_SetParameter, (espeak_PARAMETER parameter, int value, int relative),
             (parameter, value, relative), EE_INTERNAL_ERROR)
DOR4_FORWARD_VOID(espeak, espeak_SetPhonemeTrace, (int mode, FILE* stream), (mode, stream))
DOR4_FORWARD(espeak, const char*, espeak_TextToPhonemes, (const void** text, int textmode, int phonememode),
             (text, textmode, phonememode), nullptr)
DOR4_FORWARD(espeak, espeak_ERROR, espeak_SetVoiceByName, (const char* name), (name), EE_INTERNAL_ERROR)
DOR4_FORWARD(espeak, espeak_VOICE*, espeak_GetCurrentVoice, (void), (), nullptr)
