#pragma once
// The web server's module (web/module.h), opened at its first use: beside the installed
// program, else where this build made it.
#include <QString>

namespace web {
struct Module;
}

namespace webmodule {

// The module, opened once; nullptr and *why when it cannot be.
const web::Module* open(QString* why);

}  // namespace webmodule
