#include "platform/movie/RuffleBridge.h"

#include "platform/movie/RuffleRuntime.h"

namespace launcher {

void RuffleBridge::started() { runtime_.OnStarted(); }
void RuffleBridge::failed(const QString& reason) { runtime_.OnFailed(reason); }
void RuffleBridge::flashCall(const QString& name, const QString& argumentsJson) {
  runtime_.OnFlashCall(name, argumentsJson);
}
void RuffleBridge::fsCommand(const QString& command, const QString& args) {
  emit runtime_.FSCommand(command, args);
}

}  // namespace launcher
