#pragma once
// "The URL cache" of the program: the HTTP cache of the embedded pages' profile.
class QWebEngineProfile;

namespace launcher {

// Clears the HTTP cache of the profile (the pages' profile when none is given).
// The engine clears it in the background; pages stay loaded.
void ClearUrlCache(QWebEngineProfile* profile = nullptr);

}  // namespace launcher
