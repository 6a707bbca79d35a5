#pragma once
// The one rule that turns the route digits as entered into the route number that names
// the route's files ("12.hy3", "12tp.csv") and is printed on the ticket.
#include <QString>

namespace DataIo {

// The leading run of digits 0-9 (after blanks), without leading zeros, in plain decimal:
// "00012" gives "12"; "", "000" and text without a leading digit give "0".
QString RouteNumberText(const QString& routeText);

// The same number as a value; 0 when it does not fit an int.
int RouteNumberValue(const QString& routeText);

}  // namespace DataIo
