#pragma once
// The object the host page reaches through the web channel.
#include <QObject>
#include <QString>

namespace launcher {

class RuffleRuntime;

class RuffleBridge : public QObject {
    Q_OBJECT

public:
    explicit RuffleBridge(RuffleRuntime& runtime) : QObject(nullptr), runtime_(runtime) {}

public slots:
    void pageReady();
    void warmedUp();
    void started();
    void failed(const QString& reason);
    void flashCall(const QString& name, const QString& argumentsJson);
    void fsCommand(const QString& command, const QString& args);

private:
    RuffleRuntime& runtime_;
};

}  // namespace launcher
