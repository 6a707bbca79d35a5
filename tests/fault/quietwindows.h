#pragma once
// The options dialog and the console for a fault test, made once and torn down at the end,
// with no speech engine: these tests are about files, not voices.
#include <memory>

#include "board/forms.h"
#include "platform/fonts.h"
#include "sound/SpeechEngine.h"

class QuietWindows {
public:
    void open() {
        fonts::registerFaces();
        noSpeech_ = std::make_unique<speech::ScopedEngineFactory>([] { return std::unique_ptr<speech::Engine>(); });
        forms::options();
        forms::console();
    }
    void close() {
        forms::destroyAll();
        noSpeech_.reset();
    }

private:
    std::unique_ptr<speech::ScopedEngineFactory> noSpeech_;
};
