#include "platform/cp932.h"

#include <QList>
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

QString decode(const QByteArray& bytes) {
    if (!bytes.contains('\x1A')) return decodePiece(bytes);
    // A real 0x1A byte is never part of a pair (trail bytes start at 0x40): split there.
    QString out;
    const QList<QByteArray> pieces = bytes.split('\x1A');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i) out += QChar(0x1A);
        out += decodePiece(pieces[i]);
    }
    return out;
}

std::optional<QByteArray> tryEncode(const QString& text) {
    QStringEncoder enc(kName, QStringEncoder::Flag::Stateless);
    QByteArray out = enc.encode(text);
    if (enc.hasError()) return std::nullopt;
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

}  // namespace cp932
