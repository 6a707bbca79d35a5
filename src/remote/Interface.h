#pragma once
// The remote interface's names on the session bus and its introspection, from the model
// name: pure text, shared by the program and the build step that writes the installed copy.
#include <QString>
#include <QStringList>

namespace remote::dbus {

QString applicationId(const QString& model);  // "jp.nanahoshi.dor4"
QString interfaceName(const QString& model);  // "jp.nanahoshi.dor4.Remote"
QString objectPath(const QString& model);     // "/jp/nanahoshi/dor4"
QString refusedError(const QString& model);   // "jp.nanahoshi.dor4.Refused"
// "route-set" -> "RouteSet", "step" -> "Step".
QString memberName(const QString& word);
// ASCII letters, digits and underscores only.
QString plain(const QString& s);

// The <interface> element: Execute, a method per command word, a signal per event.
QString interfaceXml(const QString& model, const QStringList& words, const QStringList& events);
// A whole introspection document of that interface alone.
QString document(const QString& model, const QStringList& words, const QStringList& events);

}  // namespace remote::dbus
