#include "sound/yomi.h"

#include <mecab.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <array>
#include <utility>

namespace speech {

namespace {

// Bus words the dictionary reads wrongly (お降り as オフリ, 後払い as ゴバライ ...).
const std::pair<const char16_t*, const char16_t*> kBusWords[] = {
    {u"お降り", u"オオリ"},     {u"後払い", u"アトバライ"}, {u"後乗り", u"アトノリ"},
    {u"前降り", u"マエオリ"},   {u"中乗り", u"ナカノリ"},   {u"行先", u"イキサキ"},
    {u"ICカード", u"アイシーカード"}, {u"ＩＣカード", u"アイシーカード"},
};

const char16_t* const kDigit[] = {u"ゼロ", u"イチ", u"ニ", u"サン", u"ヨン",
                                  u"ゴ",   u"ロク", u"ナナ", u"ハチ", u"キュウ"};

// Reading of 1..9999.
QString belowTenThousand(int n) {
    static const char16_t* const kThousands[] = {u"", u"セン", u"ニセン", u"サンゼン", u"ヨンセン",
                                                 u"ゴセン", u"ロクセン", u"ナナセン", u"ハッセン", u"キュウセン"};
    static const char16_t* const kHundreds[] = {u"", u"ヒャク", u"ニヒャク", u"サンビャク", u"ヨンヒャク",
                                                u"ゴヒャク", u"ロッピャク", u"ナナヒャク", u"ハッピャク", u"キュウヒャク"};
    static const char16_t* const kTens[] = {u"", u"ジュウ", u"ニジュウ", u"サンジュウ", u"ヨンジュウ",
                                            u"ゴジュウ", u"ロクジュウ", u"ナナジュウ", u"ハチジュウ", u"キュウジュウ"};
    QString s;
    s += QString::fromUtf16(kThousands[n / 1000]);
    s += QString::fromUtf16(kHundreds[n / 100 % 10]);
    s += QString::fromUtf16(kTens[n / 10 % 10]);
    if (n % 10) s += QString::fromUtf16(kDigit[n % 10]);
    return s;
}

QString digitByDigit(const QString& digits) {
    QString s;
    for (QChar c : digits) s += QString::fromUtf16(kDigit[c.unicode() - u'0']);
    return s;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

QString toKatakana(QString s) {
    for (QChar& c : s)
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096) c = QChar(c.unicode() + 0x60);
    return s;
}

}  // namespace

QString numberReading(const QString& digits) {
    if (digits.isEmpty()) return {};
    if (digits.size() > 16 || (digits.size() > 1 && digits.front() == u'0')) return digitByDigit(digits);
    qint64 n = digits.toLongLong();
    if (n == 0) return QString::fromUtf16(kDigit[0]);
    // Groups of four digits: 兆, 億, 万, and the last group.
    static const char16_t* const kUnits[] = {u"チョウ", u"オク", u"マン", u""};
    const qint64 scale[] = {1000000000000LL, 100000000LL, 10000LL, 1LL};
    QString s;
    for (int i = 0; i < 4; ++i) {
        const int group = int(n / scale[i] % 10000);
        if (!group) continue;
        QString g = belowTenThousand(group);
        if (i < 3 && group == 1000) g = QStringLiteral("イッセン");  // イッセンマン
        if (i == 0 && group == 1) g = QStringLiteral("イッ");        // イッチョウ
        s += g + QString::fromUtf16(kUnits[i]);
    }
    return s;
}

std::unique_ptr<Yomi> Yomi::create(const QString& dictionaryDir) {
    if (!QFileInfo(dictionaryDir + QStringLiteral("/sys.dic")).isFile()) return nullptr;
    // The folder is passed as one argument of its own, never split or parsed.
    QByteArray dir = QFileInfo(dictionaryDir).absoluteFilePath().toLocal8Bit();
    QByteArray a0("mecab"), a1("-d");
    char* argv[] = {a0.data(), a1.data(), dir.data()};
    mecab_t* m = mecab_new(3, argv);
    if (!m) return nullptr;
    return std::unique_ptr<Yomi>(new Yomi(m));
}

Yomi::~Yomi() { mecab_destroy(m_); }

QString Yomi::parse(const QString& run) const {
    if (run.isEmpty()) return {};
    const QByteArray utf8 = run.toUtf8();
    QString out;
    for (const mecab_node_t* n = mecab_sparse_tonode2(m_, utf8.constData(), size_t(utf8.size())); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        const QString surface = QString::fromUtf8(n->surface, int(n->length));
        // Feature field 8 is the pronunciation (は as ワ); unknown words have none.
        const QStringList f = QString::fromUtf8(n->feature).split(u',');
        if (f.size() > 8 && f[8] != u"*") out += f[8];
        else out += surface;
    }
    return toKatakana(out);
}

QString Yomi::katakana(const QString& input) const {
    QString text = input;
    for (QChar& c : text)
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
    QString out, run;
    auto flush = [&] {
        out += parse(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        bool matched = false;
        for (const auto& [word, reading] : kBusWords) {
            const QString w = QString::fromUtf16(word);
            if (QStringView(text).mid(i).startsWith(w)) {
                flush();
                out += QString::fromUtf16(reading);
                i += w.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (isDigit(text[i])) {
            flush();
            QString digits;
            qsizetype j = i;
            while (j < text.size()) {
                if (isDigit(text[j])) digits += text[j++];
                // 1,200: a comma followed by exactly three digits groups thousands.
                else if (text[j] == u',' && j + 3 < text.size() && isDigit(text[j + 1]) && isDigit(text[j + 2]) &&
                         isDigit(text[j + 3]) && (j + 4 >= text.size() || !isDigit(text[j + 4])))
                    ++j;
                else break;
            }
            out += numberReading(digits);
            if (j + 1 < text.size() && text[j] == u'.' && isDigit(text[j + 1])) {
                out += QStringLiteral("テン");
                ++j;
                QString frac;
                while (j < text.size() && isDigit(text[j])) frac += text[j++];
                out += digitByDigit(frac);
            }
            i = j;
            continue;
        }
        run += text[i++];
    }
    flush();
    return out;
}

}  // namespace speech
