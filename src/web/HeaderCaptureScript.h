#pragma once
// The document-creation script that reports the exact text of game-header addresses
// a page navigates to, and how its reports are recognised.
#include <optional>

#include <QString>

namespace launcher {

// The per-run random prefix of the script's reports; page output never starts with it.
const QString& CaptureReportToken();

// The script that reports every address of this scheme a page navigates to, as the
// page wrote it (empty scheme: an empty script).
QString HeaderCaptureScriptSource(const QString& scheme);

struct CaptureReport {
    QString kind;  // "link", "form", "open", "frame", "location"
    QString url;
};

// The report carried by a console message, or nullopt for any other message.
std::optional<CaptureReport> ParseCaptureReport(const QString& consoleMessage);

// The scheme of a header ("client" for "client://loadgame|"), lower-case; empty when
// the text has none.
QString HeaderScheme(const QString& header);

}  // namespace launcher
