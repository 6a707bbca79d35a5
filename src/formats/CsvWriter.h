#pragma once
// Comma-separated records as every writer of the program and the tools writes them (the
// timetable, the announcements and readings an import makes, the fare table), read back
// by the tokenizer beside it: a field holding a comma, a double quote, a line end or
// blanks at either edge goes in double quotes, with each quote inside written twice.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace csv {

// The field as it goes into a record.
QString field(QStringView text);
// Fields joined by commas, without a line end.
QString record(const QStringList& fields);

}  // namespace csv
