/*
 * Declares the espeak-ng function table and the accessor that hands out its one read-only
 * instance, which audiolibs.cpp fills on the first call.
 */
#pragma once
// espeak-ng, opened at its first use (see audiolibs.h): the functions the program calls.
#include <espeak-ng/speak_lib.h>

#include <cstdio>

namespace speech {

struct EspeakApi {
    int (*initialize)(espeak_AUDIO_OUTPUT output, int bufferLength, const char* path, int options);
    void (*setSynthCallback)(t_espeak_callback* callback);
    espeak_ERROR (*synth)(const void* text, size_t size, unsigned int position, espeak_POSITION_TYPE type,
                          unsigned int end, unsigned int flags, unsigned int* id, void* data);
    espeak_ERROR (*setParameter)(espeak_PARAMETER parameter, int value, int relative);
    void (*setPhonemeTrace)(int mode, FILE* stream);
    // Moves *text past the clause it has translated and sets it to null at the end of the text, so
    // longer text takes repeated calls.
    const char* (*textToPhonemes)(const void** text, int textMode, int phonemeMode);
    espeak_ERROR (*setVoiceByName)(const char* name);
    espeak_VOICE* (*currentVoice)();
};
const EspeakApi& espeakLib();

}  // namespace speech
