/*
 * Replaces the launcher's message-box handler with one that records every request (text and
 * caption converted to UTF-8) and answers from a queue of scripted values, falling back to kIdOk
 * once the queue is empty. The destructor restores whatever handler was there before. One mutex
 * guards both the queue and the record.
 */
#include "support/ScriptedMessageBoxes.h"

#include <QString>

namespace testsupport {

namespace {

std::string Utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

}  // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    // The lambda captures this, so the object must outlive every box shown while it is installed.
    previous_ = launcher::SetMessageBoxHandler(
        [this](const launcher::MessageBoxRequest& request) { return Answer(request); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    launcher::SetMessageBoxHandler(std::move(previous_));
}

int ScriptedMessageBoxes::Answer(const launcher::MessageBoxRequest& request) {
    std::lock_guard lock(mutex_);
    boxes_.push_back({Utf8(request.text), Utf8(request.caption), request.flags});
    if (answers_.empty()) return launcher::kIdOk;
    const int answer = answers_.front();
    // Answers are taken from the front, so the first scripted value answers the first box.
    answers_.erase(answers_.begin());
    return answer;
}

void ScriptedMessageBoxes::Script(std::vector<int> answers) {
    std::lock_guard lock(mutex_);
    // Replaces any answers still pending rather than appending to them.
    answers_ = std::move(answers);
}

std::vector<ScriptedMessageBoxes::Box> ScriptedMessageBoxes::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

bool ScriptedMessageBoxes::Saw(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const Box& box : boxes_) {
        // Matches only a box whose whole text equals the argument.
        if (box.text == text) return true;
    }
    return false;
}

void ScriptedMessageBoxes::Clear() {
    std::lock_guard lock(mutex_);
    // Forgets the recorded boxes but leaves the scripted answers in place.
    boxes_.clear();
}

}  // namespace testsupport
