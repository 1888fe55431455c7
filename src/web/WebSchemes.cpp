#include "web/WebSchemes.h"

#include <QSet>
#include <QWebEngineUrlScheme>

#include "web/HeaderCaptureScript.h"

namespace launcher {
namespace {

QSet<QString>& RegisteredSchemes() {
    static QSet<QString> schemes;
    return schemes;
}

}  // namespace

QStringList DefaultCaptureSchemes() { return {QStringLiteral("client")}; }

QStringList CaptureSchemesFor(const QString& gameHeader) {
    // Schemes the engine handles itself; registering one would break ordinary pages.
    static const QStringList kEngineSchemes = {
        "http", "https", "file",   "ftp",         "about", "data",   "javascript", "blob",
        "ws",   "wss",   "mailto", "view-source", "qrc",   "chrome", "filesystem", "devtools"};
    QStringList schemes = DefaultCaptureSchemes();
    const QString own = HeaderScheme(gameHeader);
    if (!own.isEmpty() && !kEngineSchemes.contains(own) && !schemes.contains(own)) schemes << own;
    return schemes;
}

void RegisterWebSchemes(const QStringList& schemes) {
    auto& registered = RegisteredSchemes();
    if (!registered.isEmpty()) return;
    for (const QString& name : schemes) {
        const QString lower = name.toLower();
        if (lower.isEmpty() || registered.contains(lower)) continue;
        // Path syntax keeps "loadgame|http://..." as one opaque path, so pages can
        // write such addresses without the engine rejecting them as malformed hosts.
        QWebEngineUrlScheme scheme(lower.toLatin1());
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(scheme);
        registered.insert(lower);
    }
}

QStringList RegisteredCaptureSchemes() { return RegisteredSchemes().values(); }

bool IsCaptureScheme(const QString& scheme) {
    return RegisteredSchemes().contains(scheme.toLower());
}

}  // namespace launcher
