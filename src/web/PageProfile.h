#pragma once
// The profile of the launcher's own pages. They keep cookies and logins between runs,
// as a browser does: one persistent profile per package, under the user's data folder.
// (The movie runtime has its own memory-only profile and is not affected.)
#include <QString>

class QWebEngineProfile;

namespace launcher {

// The profile new pages use: the persistent one once chosen, else the engine's
// default (memory-only) profile.
QWebEngineProfile* PageProfile();

// Makes pages created from now on keep their data in folder (cookies, local storage,
// HTTP cache). The same folder again returns the same profile. Needs the
// QApplication; the profile lives as long as it.
QWebEngineProfile* UsePersistentPageProfile(const QString& folder);

}  // namespace launcher
