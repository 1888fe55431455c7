/*
 * Clears a profile's HTTP cache, using the pages' profile when passed null.
 */
#include "web/WebCache.h"

#include <QWebEngineProfile>

#include "web/PageProfile.h"

namespace launcher {

void ClearUrlCache(QWebEngineProfile* profile) {
    if (!profile) profile = launcher::PageProfile();
    profile->clearHttpCache();
}

}  // namespace launcher
