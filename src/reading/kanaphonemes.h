#pragma once
// Katakana as espeak-ng phoneme input. espeak-ng 1.51's "ja" voice reads some kana
// wrongly (リャ, リュ, リョ as r + an extra vowel, ッ before p as h, ン before p and b as a
// nasal vowel), so the synthesiser gets phonemes built mora by mora instead, stressed the
// way the voice stresses the kana it reads right.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace speech {

// The phonemes of one mora: an onset (may be empty) and a vowel. Empty when the text is
// not one of the table's morae.
struct MoraPhonemes {
    QString onset;
    QString vowel;
};
MoraPhonemes moraPhonemes(QStringView mora);

// Every mora of the table (basic, voiced, contracted and foreign-word morae), as kana.
QStringList moraTable();

// One word of katakana (with ッ, ン, ー) as espeak-ng phoneme mnemonics with stress
// marks, phonemes separated by sep (nothing for phoneme input). Characters that are not
// katakana are left out.
QString wordPhonemes(QStringView katakana, QStringView sep = {});

// A whole reading as espeak-ng input: each run of katakana as [[phonemes]], the
// punctuation between runs kept as pauses.
QString espeakInput(const QString& katakana);

}  // namespace speech
