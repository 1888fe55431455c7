/*
 * Locates the SWF engine's web build and gives read access to files directly inside it. Find tries
 * the sources in a fixed order and takes the first one with ruffle.js: LAUNCHER_RUFFLE_DIR,
 * "ruffle" beside the executable, the built-in resource folder, then a build-time install folder.
 * The constructor reads the version from package.json once. Read, Has and EntityTag resolve names
 * against folder_; Read and Has do so only after IsPlainName accepts the name.
 */
#include "platform/movie/RuffleFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace launcher {
namespace {

// Where the engine-files resource target puts the engine inside the executable.
const QString kBuiltInFolder = QStringLiteral(":/swf-engine");

bool HasEngineScript(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(QStringLiteral("ruffle.js"))).isFile();
}

}  // namespace

RuffleFiles::RuffleFiles(Origin origin, QString folder)
    : origin_(origin), folder_(std::move(folder)) {
    // A missing package.json, unparsable JSON or a missing or non-string "version" all give an
    // empty string, which becomes "unknown".
    const auto package = Read(QStringLiteral("package.json"));
    const QString version =
        package
            ? QJsonDocument::fromJson(*package).object().value(QStringLiteral("version")).toString()
            : QString();
    version_ = version.isEmpty() ? QStringLiteral("unknown") : version;
}

RuffleFiles RuffleFiles::FromFolder(QString folder) {
    // An absolute path keeps Folder, Describe and later reads independent of the working
    // directory.
    return RuffleFiles(Origin::kFolder, QDir(folder).absolutePath());
}

std::optional<RuffleFiles> RuffleFiles::BuiltIn() {
    if (!HasEngineScript(kBuiltInFolder)) return std::nullopt;
    return RuffleFiles(Origin::kBuiltIn, kBuiltInFolder);
}

std::optional<RuffleFiles> RuffleFiles::Find(QString* reason) {
    QStringList overrides;
    const QString fromEnvironment = qEnvironmentVariable("LAUNCHER_RUFFLE_DIR");
    if (!fromEnvironment.isEmpty()) overrides << fromEnvironment;
    // applicationDirPath needs an application instance; without one, only the environment variable
    // is tried.
    if (QCoreApplication::instance())
        overrides
            << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ruffle"));
    for (const QString& folder : overrides)
        if (HasEngineScript(folder)) return FromFolder(folder);
    if (auto builtIn = BuiltIn()) return builtIn;
    QStringList looked = overrides;
    looked << QStringLiteral("inside the executable");
#ifdef LAUNCHER_RUFFLE_INSTALL_DIR
    const QString installed = QStringLiteral(LAUNCHER_RUFFLE_INSTALL_DIR);
    if (HasEngineScript(installed)) return FromFolder(installed);
    looked << installed;
#endif
    if (reason)
        *reason = QStringLiteral("SWF engine not installed (looked in %1)")
                      .arg(looked.join(QStringLiteral(", ")));
    return std::nullopt;
}

// Rejects empty names, either separator and a leading dot. So "ruffle.js" passes, "../x" fails on
// the slash and ".." fails on the dot.
bool RuffleFiles::IsPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.startsWith(QLatin1Char('.'));
}

std::optional<QByteArray> RuffleFiles::Read(const QString& name) const {
    if (!IsPlainName(name)) return std::nullopt;
    QFile file(folder_ + QLatin1Char('/') + name);
    // isFile rejects directories and missing entries before the open is tried.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

bool RuffleFiles::Has(const QString& name) const {
    return IsPlainName(name) && QFileInfo(folder_ + QLatin1Char('/') + name).isFile();
}

QByteArray RuffleFiles::EntityTag(const QString& name) const {
    const QFileInfo info(folder_ + QLatin1Char('/') + name);
    // The built-in copy is fixed for the executable: the pinned version names it. A
    // folder may be swapped while developing, so its files are known by size and time.
    QString tag = version_ + QLatin1Char('-') + name;
    if (origin_ == Origin::kFolder)
        tag +=
            QStringLiteral("-%1-%2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    // The hex SHA-1 digest is wrapped in double quotes, the form HTTP entity tags take.
    return '"' + QCryptographicHash::hash(tag.toUtf8(), QCryptographicHash::Sha1).toHex() + '"';
}

QString RuffleFiles::Describe() const {
    return origin_ == Origin::kBuiltIn ? QStringLiteral("built into the executable")
                                       : QStringLiteral("folder ") + folder_;
}

}  // namespace launcher
