#pragma once
// Text from data on its way to a terminal: a control character there could move the
// cursor, ring the bell or rewrite what was printed, so each is shown as \xHH.
#include <QString>
#include <QStringView>

namespace platform {

// C0 controls, DEL and the C1 controls become \xHH, upper-case hex. Characters in `keep`
// (for example u"\n\t" for a table) stay as they are.
QString escapeControls(const QString& text, QStringView keep = {});

}  // namespace platform
