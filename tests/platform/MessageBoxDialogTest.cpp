// The program's message boxes: flags to buttons, the dialog itself, the answers of a
// person and of automation, and the log line every box leaves.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "orblib/Log.h"
#include "platform/LogSetup.h"
#include "platform/MessageBoxDialog.h"
#include "support/TempFolder.h"

namespace launcher {
namespace {

// Unlike the other rows, this value is not built from the kMb constants; the table expects it to
// behave like kMbOkCancel | kMbDefButton2, but with no icon.
constexpr unsigned kCloseQuestion =
    12545;  // the launcher's close question: OK/Cancel, Cancel default

// In each row, pressing Ok answers kIdOk. A Cancel result, which is also what Esc or closing the
// window gives, answers kIdCancel only when the box offers Cancel; on a box with only OK it
// answers kIdOk. kMbDefButton2 on a box with only OK leaves OK as the default.
TEST(MessageBoxFlags, MapToButtonsDefaultIconAndAnswers) {
    const struct {
        unsigned flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::Icon icon;
        int closedAnswer;  // Esc or the title bar's close button
    } cases[] = {
        {kMbOk, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon, kIdOk},
        {kMbOk | kMbIconError, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical, kIdOk},
        {kMbOkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::NoIcon,
         kIdCancel},
        {kMbOkCancel | kMbDefButton2 | kMbIconQuestion, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel, QMessageBox::Question, kIdCancel},
        {kCloseQuestion, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
         QMessageBox::NoIcon, kIdCancel},
        {kMbIconWarning, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning, kIdOk},
        {kMbIconInformation | kMbDefButton2, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Information, kIdOk},
    };
    for (const auto& c : cases) {
        // Tags any failure with the flags of the row being checked.
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(MessageBoxButtons(c.flags), c.buttons);
        EXPECT_EQ(MessageBoxDefaultButton(c.flags), c.defaultButton);
        EXPECT_EQ(MessageBoxIcon(c.flags), c.icon);
        EXPECT_EQ(MessageBoxAnswer(QMessageBox::Ok, c.flags), kIdOk);
        EXPECT_EQ(MessageBoxAnswer(QMessageBox::Cancel, c.flags), c.closedAnswer);
    }
}

TEST(MessageBoxDialog, ShowsTheExactCaptionAndText) {
    const MessageBoxRequest request{u"确定要退出吗？\n第二行", u"启动失败", kCloseQuestion};
    // The box is only built and inspected, never shown, and the unique_ptr deletes it.
    std::unique_ptr<QMessageBox> box(CreateMessageBoxDialog(request));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("启动失败"));
    EXPECT_EQ(box->text(), QStringLiteral("确定要退出吗？\n第二行"));
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    // defaultButton() returns a QPushButton* and button() a QAbstractButton*, so the cast makes
    // both sides the same pointer type for EXPECT_EQ.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
              box->button(QMessageBox::Cancel));
    // Esc also lands on Cancel, which matches the closedAnswer column of the table above.
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
}

// Answers the next box that opens by pressing Enter (its default button) or a button.
void AnswerNextBox(std::optional<QMessageBox::StandardButton> button) {
    // ShowMessageBoxDialog blocks in the box's own event loop, so the answer has to come from a
    // timer firing inside that loop. It polls every 10 ms because the box only appears once the
    // blocking call has started.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until a visible modal QMessageBox is active, a tick does nothing and the timer keeps
        // polling.
        if (!box || !box->isVisible()) return;
        timer->stop();
        // deleteLater is used rather than delete because this code is running inside the timer's
        // own timeout slot.
        timer->deleteLater();
        if (button) {
            // The requested button must be one the box shows, since button() yields null for any
            // other.
            box->button(*button)->click();
        } else {
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    timer->start(10);
}

TEST(MessageBoxDialog, PersonAnswersThroughTheDialog) {
    // With the variable unset the dialog is really shown, and it waits for AnswerNextBox's input.
    qunsetenv("LAUNCHER_AUTOMATION");
    const struct {
        unsigned flags;
        std::optional<QMessageBox::StandardButton> pressed;
        int answer;
    } cases[] = {
        {kCloseQuestion, std::nullopt, kIdCancel},
        {kCloseQuestion, QMessageBox::Ok, kIdOk},
        {kMbOkCancel, std::nullopt, kIdOk},
        {kMbOkCancel, QMessageBox::Cancel, kIdCancel},
        {kMbOk, std::nullopt, kIdOk},
    };
    // Enter presses the default button, so kCloseQuestion answers Cancel while kMbOkCancel answers
    // OK.
    for (const auto& c : cases) {
        // The responder is armed before the blocking call, which returns only once the responder
        // has answered.
        AnswerNextBox(c.pressed);
        EXPECT_EQ(ShowMessageBoxDialog({u"text", u"caption", c.flags}), c.answer) << c.flags;
    }
}

TEST(MessageBoxDialog, AutomationAnswersOkAndLogsCaptionAndText) {
    const testsupport::TempFolder folder("launcher-box");
    const std::filesystem::path log = folder.Path() / "launcher.log";
    // The log path has to be in the environment before AttachLogFromEnvironment reads it.
    qputenv("LAUNCHER_LOG", QByteArray::fromStdString(log.string()));
    qputenv("LAUNCHER_AUTOMATION", "1");
    ASSERT_TRUE(AttachLogFromEnvironment());
    InstallMessageBoxDialog();

    // The installed seam answers OK although Cancel is the default: nobody is there.
    EXPECT_EQ(ShowMessageBox(u"确定要退出吗？", u"启动失败", kCloseQuestion), kIdOk);
    // No modal box is left open, so the answer came without a dialog waiting on a person.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The handler, the log sink and both variables are cleared before the log is read, so later
    // tests in this process start without them.
    SetMessageBoxHandler({});
    orblib::SetLogSink({});
    qunsetenv("LAUNCHER_AUTOMATION");
    qunsetenv("LAUNCHER_LOG");
    const std::string content = testsupport::ReadWholeFile(log);
    EXPECT_NE(content.find("启动失败"), std::string::npos) << content;
    EXPECT_NE(content.find("确定要退出吗？"), std::string::npos) << content;
}

// Without LAUNCHER_LOG nothing is attached and the call reports false.
TEST(LogSetup, WithoutTheVariableNothingIsAttached) {
    qunsetenv("LAUNCHER_LOG");
    EXPECT_FALSE(AttachLogFromEnvironment());
}

}  // namespace
}  // namespace launcher
