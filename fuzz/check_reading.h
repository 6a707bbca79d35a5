#pragma once
// The reading of any text: only katakana and pauses reach the synthesiser, every
// character of the text is accounted for, and the phoneme input is plain ASCII.
// Input: a reading list, a zero byte, the text (or the text alone); UTF-8 or code page 932.
#include "fuzzsupport.h"

#include <memory>

#include "formats/YomiList.h"
#include "platform/cp932.h"
#include "reading/kanaphonemes.h"
#include "reading/yomi.h"

namespace fuzzcheck {

inline void reading(const QByteArray& bytes) {
    static const std::unique_ptr<speech::Yomi> y = speech::Yomi::create(speech::defaultDictionaryDir());
    FUZZ_CHECK(y != nullptr);
    const qsizetype zero = bytes.indexOf('\0');
    y->setReadingList(zero >= 0 ? yomi::parseList(bytes.left(zero)).entries : QVector<yomi::Entry>{});
    const QByteArray t = zero >= 0 ? bytes.mid(zero + 1) : bytes;
    QString text = QString::fromUtf8(t);
    if (text.toUtf8() != t) text = cp932::decode(t);

    const speech::Yomi::Reading r = y->read(text);
    FUZZ_CHECK(r.unread.size() == text.size());
    for (QChar c : r.kana)
        FUZZ_CHECK((c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC && c != u'・') || c == u'、' || c == u'。');
    FUZZ_CHECK(y->read(text).kana == r.kana);
    // Blanks only between the words a long run of kana is cut into.
    for (QChar c : speech::espeakInput(r.kana))
        FUZZ_CHECK((c.unicode() >= 0x20 && c.unicode() < 0x7F) || c == u'、' || c == u'。');
}

}  // namespace fuzzcheck
