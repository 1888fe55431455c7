#pragma once
// Where the SWF engine's web build comes from: the copy built into the executable, or
// a folder that overrides it during development.
#include <optional>

#include <QByteArray>
#include <QString>

namespace launcher {

class RuffleFiles {
public:
    enum class Origin { kBuiltIn, kFolder };

    // The first source that has the engine's ruffle.js: $LAUNCHER_RUFFLE_DIR, "ruffle"
    // beside the executable, the copy built into the executable, then the install
    // folder known at build time. Nothing when none has it; reason then says where it
    // looked.
    static std::optional<RuffleFiles> Find(QString* reason = nullptr);
    static RuffleFiles FromFolder(QString folder);
    // The copy built into the executable; nothing when this build carries none.
    static std::optional<RuffleFiles> BuiltIn();

    // A plain file name directly inside the engine's files ("ruffle.js"); nothing for
    // anything else, paths included.
    std::optional<QByteArray> Read(const QString& name) const;
    bool Has(const QString& name) const;
    // A validator for a file that changes whenever its content may have changed.
    QByteArray EntityTag(const QString& name) const;

    Origin Source() const { return origin_; }
    QString Folder() const { return folder_; }
    // The engine package's version ("0.6.0"), or "unknown".
    QString Version() const { return version_; }
    // For the log: "built into the executable" or "folder /path".
    QString Describe() const;

    static bool IsPlainName(const QString& name);

private:
    RuffleFiles(Origin origin, QString folder);

    Origin origin_;
    QString folder_;  // the resource folder for the built-in copy
    QString version_;
};

}  // namespace launcher
