#pragma once
// A packaged launcher whose config/launcher.swf is a given movie, and links whose
// opening is recorded instead of starting a browser. Bounded waits and file reads
// come from the Flash control's test support.
#include <map>
#include <string>

#include <QByteArray>
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include "flash/FlashTestSupport.h"
#include "ui/LauncherTestSupport.h"

namespace flashtest {

inline constexpr int kMovieStartMs = 90000;
inline constexpr int kEventMs = 15000;

// The three links of every test package.
inline const char* const kLinkUrls[] = {"http://links.test/one", "http://links.test/two",
                                        "http://links.test/three"};
inline constexpr const char* kTitle = "Movie Launcher Test";

// Packs cg.txt (title, three web links) and, when movie is not empty, the movie as
// config/launcher.swf.
inline bool LoadLauncherPackage(guitest::PackagedConfig& package, const QByteArray& movie) {
    std::vector<guitest::TestLink> links;
    int x = 10;
    for (const char* url : kLinkUrls) links.push_back({1, x += 40, 10, 32, 32, url});
    std::map<std::string, QByteArray> entries{
        {"config/cg.txt", guitest::MakeConfigText(
                              {std::string("title=") + kTitle, "aesKey=0123456789abcdef"}, links)}};
    if (!movie.isEmpty()) entries["config/launcher.swf"] = movie;
    return package.Load(entries);
}

// Records every http address the desktop would have opened.
class OpenedLinks : public QObject {
    Q_OBJECT

public:
    OpenedLinks() { QDesktopServices::setUrlHandler("http", this, "Open"); }
    ~OpenedLinks() override { QDesktopServices::unsetUrlHandler("http"); }
    QStringList urls;

public slots:
    void Open(const QUrl& url) { urls << url.toString(); }
};

}  // namespace flashtest
