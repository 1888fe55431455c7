#include "web/WebCache.h"

#include <QWebEngineProfile>

namespace launcher {

void ClearUrlCache(QWebEngineProfile* profile) {
    if (!profile) profile = QWebEngineProfile::defaultProfile();
    profile->clearHttpCache();
}

}  // namespace launcher
