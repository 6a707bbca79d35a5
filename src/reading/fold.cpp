#include "reading/fold.h"

#include <QHash>
#include <utility>

namespace speech {

namespace {

// The variant kanji of code page 932's NEC and IBM extensions that have a common form and
// that NFKC leaves alone (the compatibility ideographs among them it folds itself).
const std::pair<char16_t, char16_t> kVariantKanji[] = {
    {u'髙', u'高'}, {u'﨑', u'崎'}, {u'德', u'徳'}, {u'黑', u'黒'}, {u'靑', u'青'}, {u'淸', u'清'}, {u'瀨', u'瀬'},
    {u'增', u'増'}, {u'寬', u'寛'}, {u'敎', u'教'}, {u'橫', u'横'}, {u'綠', u'緑'}, {u'緖', u'緒'}, {u'郞', u'郎'},
    {u'鄕', u'郷'}, {u'賴', u'頼'}, {u'栁', u'柳'}, {u'桒', u'桑'}, {u'悅', u'悦'}, {u'甁', u'瓶'}, {u'凞', u'熙'},
    {u'薰', u'薫'}, {u'昻', u'昂'}, {u'曻', u'昇'}, {u'濵', u'浜'}, {u'羡', u'羨'}, {u'靍', u'鶴'}, {u'靏', u'鶴'},
    {u'冝', u'宜'}, {u'贒', u'賢'}, {u'晳', u'晰'}, {u'曺', u'曹'}, {u'杦', u'杉'}, {u'崧', u'嵩'}, {u'隝', u'島'},
    {u'甯', u'寧'}, {u'凬', u'風'}, {u'勛', u'勲'}, {u'厓', u'崖'}, {u'咊', u'和'}, {u'喆', u'哲'}, {u'悊', u'哲'},
    {u'摠', u'総'}, {u'榘', u'矩'}, {u'皜', u'皓'}, {u'岺', u'嶺'},
};

}  // namespace

QString foldForReading(const QString& text, QVector<int>* origin) {
    static const QHash<char16_t, char16_t> variants = [] {
        QHash<char16_t, char16_t> h;
        for (const auto& [v, c] : kVariantKanji) h.insert(v, c);
        return h;
    }();
    QString out;
    out.reserve(text.size());
    QVector<int> org;
    for (qsizetype i = 0; i < text.size();) {
        // A character with the marks that combine with it (half-width ﾞ ﾟ included).
        qsizetype j = i + 1;
        if (text[i].isHighSurrogate() && j < text.size() && text[j].isLowSurrogate()) ++j;
        while (j < text.size() && (text[j].unicode() == 0xFF9E || text[j].unicode() == 0xFF9F ||
                                   text[j].unicode() == 0x3099 || text[j].unicode() == 0x309A))
            ++j;
        auto common = [&](QChar c) {
            const auto it = variants.constFind(c.unicode());
            return it != variants.constEnd() ? QChar(*it) : c;
        };
        // Nearly every character has no compatibility form: only the others need NFKC.
        if (j == i + 1 && text[i].decompositionTag() == QChar::NoDecomposition) {
            out += common(text[i]);
            if (origin) org.append(int(i));
        } else {
            const QString piece = text.mid(i, j - i).normalized(QString::NormalizationForm_KC);
            for (QChar c : piece) out += common(c);
            if (origin) org.insert(org.size(), piece.size(), int(i));
        }
        i = j;
    }
    if (origin) *origin = org;
    return out;
}

}  // namespace speech
