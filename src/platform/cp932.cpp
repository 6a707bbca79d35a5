#include "platform/cp932.h"

#include <QList>
#include <algorithm>
#include <array>
#include <iterator>
#include <QStringDecoder>
#include <QStringEncoder>

namespace cp932 {

// ICU's "CP932" maps 0x8160 to U+FF5E like Windows; glibc's SHIFT_JIS does not.
static constexpr const char* kName = "CP932";

namespace {
// ICU marks an undecodable byte with U+001A, not U+FFFD, and swallows a lead byte left
// dangling at the end; a sentinel line end makes that one decode like any broken pair.
QString decodePiece(const QByteArray& bytes) {
    QStringDecoder dec(kName, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes + '\n');
    s.chop(1);
    s.replace(QChar(0x1A), QChar(0xFFFD));
    return s;
}
}  // namespace

// ICU's table rotates three control codes (0x1A -> U+001C -> 0x1C -> U+007F, 0x7F ->
// U+001A); Windows maps each to itself. None of them is ever part of a pair (trail bytes
// are 0x40..0x7E and 0x80..0xFC), so they are handled here, byte for character.
static bool isRotated(char b) { return b == '\x1A' || b == '\x1C' || b == '\x7F'; }

QString decode(const QByteArray& bytes) {
    if (std::none_of(bytes.begin(), bytes.end(), isRotated)) return decodePiece(bytes);
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !isRotated(bytes[i])) continue;
        out += decodePiece(bytes.mid(start, i - start));
        if (i < bytes.size()) out += QChar(char16_t(static_cast<unsigned char>(bytes[i])));
        start = i + 1;
    }
    return out;
}

std::optional<QByteArray> tryEncode(const QString& text) {
    QStringEncoder enc(kName, QStringEncoder::Flag::Stateless);
    QByteArray out = enc.encode(text);
    if (enc.hasError()) return std::nullopt;
    for (char& b : out) {  // undo the rotation (see isRotated)
        if (b == '\x1A')
            b = '\x1C';
        else if (b == '\x1C')
            b = '\x7F';
        else if (b == '\x7F')
            b = '\x1A';
    }
    // ICU substitutes silently for some characters; a round trip tells.
    if (decode(out) != text) return std::nullopt;
    return out;
}

QByteArray encodeLossy(const QString& text) {
    if (auto whole = tryEncode(text)) return *whole;
    QByteArray out;
    for (const QChar* p = text.constBegin(); p != text.constEnd(); ++p) {
        int len = (p->isHighSurrogate() && p + 1 != text.constEnd()) ? 2 : 1;
        QString one(p, len);
        auto b = tryEncode(one);
        out += b ? *b : QByteArray("?");
        p += len - 1;
    }
    return out;
}

bool canEncode(const QString& text) { return tryEncode(text).has_value(); }

namespace {
struct Variant {
    char16_t from;
    const char* bytes;
};
// The one table of variants; the character each becomes is what its bytes decode to.
constexpr Variant kVariants[] = {
    {0x301C, "\x81\x60"},  // WAVE DASH
    {0x2212, "\x81\x7C"},  // MINUS SIGN
    {0x2016, "\x81\x61"},  // DOUBLE VERTICAL LINE
    {0x2014, "\x81\x5C"},  // EM DASH
    {0x2015, "\x81\x5C"},  // HORIZONTAL BAR
    {0x00A2, "\x81\x91"},  // CENT SIGN
    {0x00A3, "\x81\x92"},  // POUND SIGN
    {0x00AC, "\x81\xCA"},  // NOT SIGN
};
}  // namespace

QString foldVariants(const QString& text) {
    static const auto targets = [] {
        std::array<QChar, std::size(kVariants)> t{};
        for (size_t i = 0; i < std::size(kVariants); ++i) t[i] = decode(QByteArray(kVariants[i].bytes)).at(0);
        return t;
    }();
    QString out = text;
    for (size_t i = 0; i < std::size(kVariants); ++i) {
        if (QChar(kVariants[i].from) != targets[i]) out.replace(QChar(kVariants[i].from), targets[i]);
    }
    return out;
}

std::optional<QByteArray> tryEncodeFolded(const QString& text) { return tryEncode(foldVariants(text)); }

}  // namespace cp932
