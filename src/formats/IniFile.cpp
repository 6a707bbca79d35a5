/*
 * Turns the settings record into file bytes and back through a single field list. The visit
 * functions call i16, i32, text or count on a visitor, field after field; the visitor is either
 * Writer, which appends to a buffer, or Reader, which consumes one, so both directions share one
 * layout. Both number the texts with a running counter into ReadTexts, which lets toBytes give an
 * unchanged text its original bytes. Moving, adding or dropping a call changes the file layout
 * and, for a text, the slots of those after it.
 */
#include "formats/IniFile.h"

#include <QtEndian>
#include <algorithm>
#include <optional>

#include "platform/cp932.h"

namespace mdlIniIo {

namespace {

// The fields of the file in their order, for reading and writing alike, one group of the
// file after the other.
template <class F>
void visitFoldersAndPanel(IniRecord& r, F& f) {
    // 1 data folders
    f.text(r.FareFolder, "Text2(0)");
    f.text(r.TapeFolder, "Text2(1)");
    // 2 panel and ticket-number labels
    f.i16(r.AutoLabels);
    for (int32_t& c : r.LabelColor) f.i32(c);
    f.i16(r.LabelStyle);
    f.i16(r.LabelPadZero);
    f.i16(r.PanelAuto);
    f.i16(r.PanelEach);
    f.i16(r.PanelOffBuiltin);
    f.i16(r.PanelOffUser);
    f.i16(r.PanelOn1Builtin);
    f.i16(r.PanelOn1User);
    f.i16(r.PanelOn2Builtin);
    f.i16(r.PanelOn2User);
    f.text(r.PanelFile[0], "txtSelectPanel(0)");
    f.text(r.PanelFile[1], "txtSelectPanel(1)");
    f.text(r.PanelFile[2], "txtSelectPanel(2)");
}

template <class F>
void visitDigitsAndNames(IniRecord& r, F& f) {
    // 3 digit colours and information digits
    f.i32(r.DegitBackColor);
    f.i32(r.DegitBaseColor);
    f.i32(r.DegitLitColor);
    f.i16(r.ShowOrder);
    f.i16(r.OrderPos);
    f.i16(r.OrderFromZero);
    f.i16(r.ShowTicket);
    f.i16(r.TicketPos);
    f.i16(r.ShowRoute);
    f.i16(r.RoutePos);
    f.i16(r.ShowColumn);
    f.i16(r.ColumnNo);
    f.i16(r.ColumnPos);
    // 4 stop-name display
    f.i32(r.ChimeiBackColor);
    f.i32(r.ChimeiForeColor);
    f.i16(r.ChimeiFontMode);
    f.i16(r.ChimeiBold);
}

template <class F>
void visitSounds(IniRecord& r, F& f) {
    // 5 sounds
    f.text(r.SoundRouteSet, "txtSelectSound(0)");
    f.text(r.SoundReset, "txtSelectSound(1)");
    f.i16(r.StepAlways);
    f.i16(r.StepByColumn);
    f.i16(r.StepSync);
    f.i16(r.StepAsync);
    // The quoted control name serves only Writer's error messages; the ReadTexts slot comes from
    // the call order. SoundStep is the eighth text and takes slot 7, while SoundPre below takes
    // slot 11 although its control says 3.
    f.text(r.SoundStep, "txtSelectSound(7)");
    f.i16(r.StepColumn);
    f.text(r.SoundStepValue[0], "txtSelectSound(8)");
    f.text(r.SoundStepValue[1], "txtSelectSound(9)");
    f.text(r.SoundStepValue[2], "txtSelectSound(10)");
    f.i16(r.PreAlways);
    f.i16(r.PreByFlag);
    f.i16(r.PreSync);
    f.i16(r.PreAsync);
    f.text(r.SoundPre, "txtSelectSound(3)");
    f.text(r.SoundPreFlag[0], "txtSelectSound(4)");
    f.text(r.SoundPreFlag[1], "txtSelectSound(5)");
    f.text(r.SoundPreFlag[2], "txtSelectSound(6)");
}

template <class F>
void visitPreviewAndWindows(IniRecord& r, F& f) {
    // 6 ticket preview
    f.i16(r.UsePreview);
    f.text(r.PluginPath, "txtSeiriPlgDir");
    f.i16(r.DateAtPrint);
    f.i16(r.DateAtRouteSet);
    f.i16(r.DateFixed);
    f.text(r.FixedDate, "Label10");
    // 7 console
    f.i16(r.EntryMode);
    f.i32(r.Scroll[0]);
    f.i32(r.Scroll[1]);
    f.i16(r.LateNight);
    f.i16(r.PreviewOpen);
    f.i32(r.CtlLeft);
    f.i32(r.CtlTop);
    // 8 fare board
    f.i32(r.BoardLeft);
    f.i32(r.BoardTop);
    // 9 custom colours
    for (int32_t& c : r.CustomColors) f.i32(c);
}

template <class F>
void visitDigitSettings(IniRecord& r, F& f) {
    // 10 the entry count: written, read and dropped
    f.count(kIniDegitCount);
    // 11 digit settings
    for (int i = 1; i <= kIniDegitCount; ++i) {
        // The loop covers 80 entries whatever count the file gave, so the index stays within
        // Degit's 81 elements.
        f.i16(r.Degit[i].Shift);
        f.i16(r.Degit[i].ZeroMode);
        f.i16(r.Degit[i].FillZero);
    }
}

// Every field of the file in its order.
template <class F>
void visit(IniRecord& r, F& f) {
    visitFoldersAndPanel(r, f);
    visitDigitsAndNames(r, f);
    visitSounds(r, f);
    visitPreviewAndWindows(r, f);
    visitDigitSettings(r, f);
}

struct Writer {
    const IniRecord& rec;
    QByteArray out;
    int textNo = 0;

    template <class T>
    void put(T v) {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        out.append(b, sizeof(T));
    }
    void i16(int16_t& v) { put(v); }
    void i32(int32_t& v) { put(v); }
    void count(int16_t n) { put(n); }
    void text(QString& s, const char* control) {
        const std::optional<QByteArray> bytes = encodeText(rec.ReadTexts[textNo++], s);
        if (!bytes)
            throw IniError{5, QStringLiteral("%1 の文字列には、設定ファイルに保存できない文字が含まれています。")
                                  .arg(QLatin1String(control))};
        // Checked before the cast below: a size of 65536 would wrap to a count of 0 while the
        // bytes still followed, and a reader would take them for the next fields.
        if (bytes->size() > kMaxTextBytes)
            throw IniError{5, QStringLiteral("%1 の文字列が長すぎます。").arg(QLatin1String(control))};
        put(static_cast<uint16_t>(bytes->size()));
        out.append(*bytes);
    }
};

// Reads as if the file went on with zero bytes; a text cut by the end keeps what is there.
struct Reader {
    IniRecord& rec;
    const QByteArray& in;
    qsizetype pos = 0;
    int textNo = 0;

    template <class T>
    T get() {
        char b[sizeof(T)] = {};
        // b starts zeroed and fills from the low byte, so a single remaining byte 05 reads as
        // int16 5 and an exhausted input gives 0.
        for (size_t k = 0; k < sizeof(T) && pos < in.size(); ++k) b[k] = in[pos++];
        return qFromLittleEndian<T>(b);
    }
    void i16(int16_t& v) { v = get<int16_t>(); }
    void i32(int32_t& v) { v = get<int32_t>(); }
    void count(int16_t) { get<int16_t>(); }
    void text(QString& s, const char*) {
        const qsizetype n = get<uint16_t>();
        // pos never passes in.size(), so the difference cannot be negative. A count of 10 with 4
        // bytes left takes 4, and the texts after it come out empty.
        const qsizetype take = std::min(n, in.size() - pos);
        IniRecord::ReadText& raw = rec.ReadTexts[textNo++];
        raw.read = true;
        raw.bytes = in.mid(pos, take);
        raw.text = cp932::decode(raw.bytes);
        s = raw.text;
        pos += take;
    }
};

}  // namespace

std::optional<QByteArray> encodeText(const IniRecord::ReadText& read, const QString& text) {
    // The read flag keeps a text that never came from a file from matching its default empty slot;
    // such a text goes through the encoder.
    if (read.read && read.text == text) return read.bytes;
    return cp932::tryEncodeFolded(text);
}

QByteArray toBytes(const IniRecord& rec) {
    // visit needs a mutable record because Reader assigns through the same references, so the
    // const rec is copied first. If Writer throws, its partial buffer is dropped.
    IniRecord copy = rec;
    Writer w{rec, {}};
    visit(copy, w);
    return w.out;
}

IniRecord fromBytes(const QByteArray& bytes) {
    IniRecord rec;
    Reader r{rec, bytes};
    visit(rec, r);
    return rec;
}

}  // namespace mdlIniIo
