/*
 * Fills the function tables for SDL2, SDL2_mixer and espeak-ng from libraries opened at run time.
 * Each table is a function-local static built by a lambda on the first call: threads arriving
 * together wait for that one build, and later calls just return the reference. Each slot is bound
 * with a fallback of the same signature, whose result is the one callers already test for as a
 * failure.
 */
#include "sound/audiolibs.h"

#include "platform/lazylib.h"
#include "sound/espeaklib.h"

namespace {

// The slot filled with the library's function name, or with missing.
template <typename Fn, typename Missing>
void bind(Fn& slot, void* library, const char* name, Missing missing) {
    // Fn is deduced from the slot, so the table's declaration alone decides how the symbol is
    // called. The compiler cannot check the name string against it: a wrong signature would show
    // only when the call is made.
    slot = lazylib::function<Fn>(library, name, missing);
}

// The libraries by their Debian 12 sonames, as the package depends on them.
void* sdlLibrary() {
    // Shared by sdlLib() and mixerLib(), whichever runs first. The result is kept even when it is
    // null, so a failed open is not tried again in this run.
    static void* h = lazylib::open("libSDL2-2.0.so.0");
    return h;
}

}  // namespace

namespace sound {

const SdlApi& sdlLib() {
    static const SdlApi api = [] {
        void* l = sdlLibrary();
        SdlApi a;
        bind(a.initSubSystem, l, "SDL_InitSubSystem", [](Uint32) { return -1; });
        bind(a.quitSubSystem, l, "SDL_QuitSubSystem", [](Uint32) {});
        bind(a.setHint, l, "SDL_SetHint", [](const char*, const char*) { return SDL_FALSE; });
        bind(a.setHintWithPriority, l, "SDL_SetHintWithPriority",
             [](const char*, const char*, SDL_HintPriority) { return SDL_FALSE; });
        bind(a.currentAudioDriver, l, "SDL_GetCurrentAudioDriver", []() -> const char* { return nullptr; });
        bind(a.rwFromConstMem, l, "SDL_RWFromConstMem", [](const void*, int) -> SDL_RWops* { return nullptr; });
        // Stopped, so code that polls for the end of playback sees it as over.
        bind(a.audioDeviceStatus, l, "SDL_GetAudioDeviceStatus", [](SDL_AudioDeviceID) { return SDL_AUDIO_STOPPED; });
        bind(a.lockAudioDevice, l, "SDL_LockAudioDevice", [](SDL_AudioDeviceID) {});
        bind(a.unlockAudioDevice, l, "SDL_UnlockAudioDevice", [](SDL_AudioDeviceID) {});
        bind(a.newAudioStream, l, "SDL_NewAudioStream",
             [](SDL_AudioFormat, Uint8, int, SDL_AudioFormat, Uint8, int) -> SDL_AudioStream* { return nullptr; });
        bind(a.audioStreamPut, l, "SDL_AudioStreamPut", [](SDL_AudioStream*, const void*, int) { return -1; });
        bind(a.audioStreamFlush, l, "SDL_AudioStreamFlush", [](SDL_AudioStream*) { return -1; });
        bind(a.audioStreamAvailable, l, "SDL_AudioStreamAvailable", [](SDL_AudioStream*) { return 0; });
        // Not 0, which from SDL means that no converted data is ready yet.
        bind(a.audioStreamGet, l, "SDL_AudioStreamGet", [](SDL_AudioStream*, void*, int) { return -1; });
        bind(a.freeAudioStream, l, "SDL_FreeAudioStream", [](SDL_AudioStream*) {});
        return a;
    }();
    return api;
}

const MixerApi& mixerLib() {
    static const MixerApi api = [] {
        sdlLibrary();  // the mixer's own dependency, opened first
        void* l = lazylib::open("libSDL2_mixer-2.0.so.0");
        MixerApi a;
        // Mix_Init returns the flags it could set up, so here 0 is the failure; for Mix_OpenAudio
        // below 0 is success, hence its -1.
        bind(a.init, l, "Mix_Init", [](int) { return 0; });
        bind(a.quit, l, "Mix_Quit", [] {});
        bind(a.openAudio, l, "Mix_OpenAudio", [](int, Uint16, int, int) { return -1; });
        bind(a.closeAudio, l, "Mix_CloseAudio", [] {});
        // 0 means the device is not open. The three outputs stay unwritten, so the result has to
        // be tested before they are read.
        bind(a.querySpec, l, "Mix_QuerySpec", [](int*, Uint16*, int*) { return 0; });
        bind(a.allocateChannels, l, "Mix_AllocateChannels", [](int) { return 0; });
        bind(a.loadWav, l, "Mix_LoadWAV_RW", [](SDL_RWops*, int) -> Mix_Chunk* { return nullptr; });
        bind(a.freeChunk, l, "Mix_FreeChunk", [](Mix_Chunk*) {});
        // Channels count from 0, so only a negative result says that nothing was started.
        bind(a.playChannel, l, "Mix_PlayChannel", [](int, Mix_Chunk*, int) { return -1; });
        bind(a.haltChannel, l, "Mix_HaltChannel", [](int) { return 0; });
        bind(a.playing, l, "Mix_Playing", [](int) { return 0; });
        bind(a.pause, l, "Mix_Pause", [](int) {});
        bind(a.resume, l, "Mix_Resume", [](int) {});
        bind(a.setSoundFonts, l, "Mix_SetSoundFonts", [](const char*) { return 0; });
        bind(a.setPostMix, l, "Mix_SetPostMix", [](void (*)(void*, Uint8*, int), void*) {});
        return a;
    }();
    return api;
}

}  // namespace sound

namespace speech {

const EspeakApi& espeakLib() {
    static const EspeakApi api = [] {
        void* l = lazylib::open("libespeak-ng.so.1");
        EspeakApi a;
        // On success this is the sample rate in Hz, so a caller tests for a negative value, not
        // for non-zero.
        bind(a.initialize, l, "espeak_Initialize", [](espeak_AUDIO_OUTPUT, int, const char*, int) { return -1; });
        bind(a.setSynthCallback, l, "espeak_SetSynthCallback", [](t_espeak_callback*) {});
        bind(a.synth, l, "espeak_Synth",
             [](const void*, size_t, unsigned int, espeak_POSITION_TYPE, unsigned int, unsigned int, unsigned int*,
                void*) { return EE_INTERNAL_ERROR; });
        bind(a.setParameter, l, "espeak_SetParameter", [](espeak_PARAMETER, int, int) { return EE_INTERNAL_ERROR; });
        bind(a.setPhonemeTrace, l, "espeak_SetPhonemeTrace", [](int, FILE*) {});
        // Leaves *text where it was: a loop that runs until *text is null has to stop on a null
        // result as well.
        bind(a.textToPhonemes, l, "espeak_TextToPhonemes", [](const void**, int, int) -> const char* { return nullptr; });
        bind(a.setVoiceByName, l, "espeak_SetVoiceByName", [](const char*) { return EE_INTERNAL_ERROR; });
        bind(a.currentVoice, l, "espeak_GetCurrentVoice", []() -> espeak_VOICE* { return nullptr; });
        return a;
    }();
    return api;
}

}  // namespace speech
