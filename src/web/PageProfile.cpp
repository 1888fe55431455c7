#include "web/PageProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWebEngineProfile>

namespace launcher {

namespace {

QPointer<QWebEngineProfile>& Current() {
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

}  // namespace

QWebEngineProfile* PageProfile() {
    if (Current()) return Current();
    return QWebEngineProfile::defaultProfile();
}

QWebEngineProfile* UsePersistentPageProfile(const QString& folder) {
    const QString absolute = QDir(folder).absolutePath();
    if (Current() && Current()->persistentStoragePath() == absolute + "/storage") return Current();
    QDir().mkpath(absolute);
    // The storage name only has to be non-empty for the profile to live on disk; the
    // paths below decide where.
    auto* profile = new QWebEngineProfile(QStringLiteral("pages"), QCoreApplication::instance());
    profile->setPersistentStoragePath(absolute + "/storage");
    profile->setCachePath(absolute + "/cache");
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    // An earlier profile stays alive for pages still using it (it goes with the
    // application object).
    Current() = profile;
    return profile;
}

}  // namespace launcher
