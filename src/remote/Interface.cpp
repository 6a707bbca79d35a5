/*
 * Derives the bus names from the model name and builds the introspection XML from them. Text goes
 * through plain() or memberName() first, which leave only characters a D-Bus name may hold, and
 * the longer names are built on applicationId(). document() wraps interfaceXml() in a node.
 * Nothing is stored, so the same input gives the same text wherever it is called.
 */
#include "remote/Interface.h"

namespace remote::dbus {

namespace {

// A bus name's or a path's element: not led by a digit.
QString element(const QString& s) {
    // An empty model becomes "_" and "4dor" becomes "_4dor".
    QString out = plain(s);
    if (out.isEmpty() || out[0].isDigit()) out.prepend(u'_');
    return out;
}

QString escaped(const QString& s) { return s.toHtmlEscaped(); }

}  // namespace

QString plain(const QString& s) {
    QString out;
    // The limit of 128 is needed because isLetterOrNumber() also accepts letters and digits of
    // other scripts. Each rejected character becomes one underscore: "dor-4" gives "dor_4".
    for (QChar c : s) out += (c.isLetterOrNumber() && c.unicode() < 128) ? c : u'_';
    return out;
}

QString applicationId(const QString& model) { return QStringLiteral("jp.nanahoshi.") + element(model); }
QString interfaceName(const QString& model) { return applicationId(model) + QStringLiteral(".Remote"); }
QString objectPath(const QString& model) { return QStringLiteral("/jp/nanahoshi/") + element(model); }
QString refusedError(const QString& model) { return applicationId(model) + QStringLiteral(".Refused"); }

QString memberName(const QString& word) {
    QString out;
    bool upper = true;
    for (QChar c : word) {
        // A separator is dropped and only sets the flag, so several in a row count as one:
        // "talk--cut" gives "TalkCut".
        if (!c.isLetterOrNumber() || c.unicode() >= 128) {
            upper = true;
            continue;
        }
        out += upper ? c.toUpper() : c;
        upper = false;
    }
    // A member name may not be empty or begin with a digit: "2nd" becomes "Word2nd".
    if (out.isEmpty() || out[0].isDigit()) out.prepend(QStringLiteral("Word"));
    return out;
}

QString interfaceXml(const QString& model, const QStringList& words, const QStringList& events) {
    QString x = QStringLiteral("  <interface name=\"%1\">\n").arg(escaped(interfaceName(model)));
    x += QStringLiteral(
        "    <method name=\"Execute\">\n"
        "      <arg name=\"line\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"reply\" type=\"s\" direction=\"out\"/>\n"
        "    </method>\n");
    // Each word's method takes its arguments as an array of strings, whereas Execute takes the
    // whole line as one.
    for (const QString& w : words)
        x += QStringLiteral(
                 "    <method name=\"%1\">\n"
                 "      <arg name=\"args\" type=\"as\" direction=\"in\"/>\n"
                 "      <arg name=\"reply\" type=\"s\" direction=\"out\"/>\n"
                 "    </method>\n")
                 .arg(escaped(memberName(w)));
    for (const QString& e : events)
        x += QStringLiteral(
                 "    <signal name=\"%1\">\n"
                 "      <arg name=\"event\" type=\"s\"/>\n"
                 "    </signal>\n")
                 .arg(escaped(memberName(e)));
    return x + QStringLiteral("  </interface>\n");
}

QString document(const QString& model, const QStringList& words, const QStringList& events) {
    // The path needs no escaping: it holds only slashes, ASCII letters, digits and underscores.
    return QStringLiteral(
               "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
               "<node name=\"%1\">\n")
               .arg(objectPath(model)) +
           interfaceXml(model, words, events) + QStringLiteral("</node>\n");
}

}  // namespace remote::dbus
