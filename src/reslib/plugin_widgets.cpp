// The plug-in bridge's calls that fill the options dialog's widgets; the ones that only
// read and draw are in plugin.cpp, which links no widget.
#include "reslib/plugin.h"
#include "reslib/plugin_format.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace reslib {

namespace {

// Both text boxes take plain text the same way.
template <typename Box>
int setRemarks(const QString& path, Box* box) {
    const auto p = plugin::load(path);
    if (!p || !box) return 0;
    box->setPlainText(p->remarks);
    return 1;
}

}  // namespace

int RQ4_SetPlgComment(const QString& path, QPlainTextEdit* box) { return setRemarks(path, box); }

int RQ4_SetPlgComment(const QString& path, QTextEdit* box) { return setRemarks(path, box); }

int RQ4_SetCorpAddList(const QString& path, QComboBox* list) {
    const auto p = plugin::load(path);
    if (!p || !list) return 0;
    // Adding names chooses none: an empty list stays without a choice.
    const int chosen = list->currentIndex();
    list->addItems(p->companies);
    list->setCurrentIndex(chosen);
    return int(p->companies.size());
}

}  // namespace reslib
