#pragma once
// The settings file: the record read from any bytes writes back to bytes that read the
// same, and loading the file into the real windows never crashes or blocks.
#include "fuzzsupport.h"

#include "options/mdlIniIo.h"
#include "platform/msgbox.h"

namespace fuzzcheck {

inline void settingsRecord(const QByteArray& bytes) {
    const IniRecord rec = mdlIniIo::fromBytes(bytes);
    QByteArray again;
    try {
        again = mdlIniIo::toBytes(rec);
    } catch (const mdlIniIo::IniError& e) {
        // Only a text with bytes code page 932 does not decode has no way back.
        FUZZ_CHECK(e.code == 5);
        return;
    }
    FUZZ_CHECK(mdlIniIo::toBytes(mdlIniIo::fromBytes(again)) == again);
    // The file is read as if it went on with zeros; the fixed part is always there.
    FUZZ_CHECK(again.size() >= 718 - 17 * 2);
}

inline void settings(const QByteArray& bytes) {
    settingsRecord(bytes);
    const QString path = fuzzsupport::writeScratch(QStringLiteral("dor4.in4"), bytes);
    mdlIniIo::ScopedIniFileName name(path);
    platform::ScopedMsgBox box;
    mdlIniIo::LoadIni();
}

}  // namespace fuzzcheck
