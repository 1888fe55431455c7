#pragma once
// Stands in for the user at message boxes: records each box the code under test shows
// and answers with the next scripted answer.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "configuration/MessageBox.h"

namespace testsupport {

class ScriptedMessageBoxes {
public:
    // Texts in UTF-8.
    struct Box {
        std::string text;
        std::string caption;
        unsigned flags = 0;
    };

    // Installs itself as the message-box handler; the previous one comes back when
    // this object goes.
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // The answers for the next boxes, in order; OK once they have run out.
    void Script(std::vector<int> answers);
    // Every box shown so far (boxes may come from worker threads).
    std::vector<Box> Boxes() const;
    bool Saw(std::string_view text) const;
    void Clear();

private:
    int Answer(const launcher::MessageBoxRequest& request);

    mutable std::mutex mutex_;
    std::vector<int> answers_;
    std::vector<Box> boxes_;
    launcher::MessageBoxHandler previous_;
};

}  // namespace testsupport
