#pragma once
// The program's one way to show a message box. A test can replace it for its duration.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

// "ナナホシDor4": the title of a box shown without a title of its own.
QString appTitle();

struct MsgBoxCall {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

// An empty title means the application title.
MsgResult msgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                 const QString& title = {}, QWidget* parent = nullptr);

using MsgBoxHandler = std::function<MsgResult(const MsgBoxCall&)>;

// Replaces the box while alive and records every call. Without a handler it answers
// Ok to OK boxes and Yes to Yes/No boxes.
class ScopedMsgBox {
public:
    explicit ScopedMsgBox(MsgBoxHandler handler = {});
    ~ScopedMsgBox();
    ScopedMsgBox(const ScopedMsgBox&) = delete;
    ScopedMsgBox& operator=(const ScopedMsgBox&) = delete;

    const std::vector<MsgBoxCall>& calls() const { return calls_; }
    void setAnswer(MsgResult r);
    void clear() { calls_.clear(); }

private:
    friend MsgResult msgBox(const QString&, MsgButtons, MsgIcon, const QString&, QWidget*);
    MsgBoxHandler handler_;
    std::vector<MsgBoxCall> calls_;
    ScopedMsgBox* previous_ = nullptr;
};

}  // namespace platform
