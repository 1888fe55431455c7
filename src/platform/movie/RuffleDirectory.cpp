#include "platform/movie/RuffleDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace launcher {

QString FindRuffleDirectory(QString* reason) {
    QStringList candidates;
    const QString fromEnvironment = qEnvironmentVariable("LAUNCHER_RUFFLE_DIR");
    if (!fromEnvironment.isEmpty()) candidates << fromEnvironment;
    if (QCoreApplication::instance())
        candidates
            << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ruffle"));
#ifdef LAUNCHER_RUFFLE_INSTALL_DIR
    candidates << QStringLiteral(LAUNCHER_RUFFLE_INSTALL_DIR);
#endif
    for (const QString& folder : candidates) {
        if (QFileInfo(QDir(folder).filePath(QStringLiteral("ruffle.js"))).isFile())
            return QDir(folder).absolutePath();
    }
    if (reason)
        *reason = QStringLiteral("SWF engine not installed (looked in %1)")
                      .arg(candidates.join(QStringLiteral(", ")));
    return {};
}

}  // namespace launcher
