#pragma once
// Pages start the game by navigating to addresses such as "client://loadgame|http://...",
// which the engine's URL parser rejects unless the scheme is known to it. Schemes can only
// be registered before the QApplication exists, so main() calls this first.
#include <QStringList>

namespace launcher {

// The schemes registered by default: the one of the packaged game header.
QStringList DefaultCaptureSchemes();

// The schemes to register for a configured game header: the default ones plus the
// header's own scheme, unless the engine knows that scheme already (http, file, ...).
QStringList CaptureSchemesFor(const QString& gameHeader);

// Registers each scheme with path syntax (the text after the colon stays untouched).
// Call once, before the QApplication is constructed; later calls do nothing.
void RegisterWebSchemes(const QStringList& schemes = DefaultCaptureSchemes());

// The schemes registered by RegisterWebSchemes, lower-case.
QStringList RegisteredCaptureSchemes();

// True when the scheme was registered by RegisterWebSchemes.
bool IsCaptureScheme(const QString& scheme);

}  // namespace launcher
