// skin-generator --out DIR --port PORT [--launcher-movie SWF]
// Draws the demo skin into DIR/config and writes its cg.txt, whose page and links
// point at the demo web server on 127.0.0.1:PORT. With a launcher movie, the movie
// becomes config/launcher.swf and the configuration asks for it (BoPlaySwf=1).
#include <cstdio>
#include <cstring>
#include <string>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "SkinPainter.h"

namespace {

QByteArray ConfigText(int port, bool movieLauncher) {
    // The base address for every url= entry below, built from the same port that main checked to
    // lie in 1..65535.
    const QByteArray site = "http://127.0.0.1:" + QByteArray::number(port);
    QByteArray text = "\xEF\xBB\xBF";
    text +=
        "; demo skin. Link types: 1 web link, 2 minimise, 3 close, 4 embedded page\n"
        "[global]\n"
        "gameheader=client://loadgame|\n"
        "title=Demo Launcher\n"
        "version=1.0.0\n"
        "initname=Demo Launcher\n"
        "closeMsg=Quit the demo launcher?\n"
        "notityTitle=Demo Launcher is waiting here\n"
        "notifyCloseTitle=Quit\n"
        "clearFlashTitle=Clear cache\n"
        "clearFlashMsg=Clear the page cache?\n"
        "spid=demo_cache\n"
        "aesKey=DemoFrameKey0001\n"
        "suffix=cbp,swf,zip,txt,dat\n"
        "swf=GameFrame.dat\n"
        "server=127.0.0.1\n"
        "port=" +
        QByteArray::number(port) +
        "\n"
        "versionUrl=/version.txt\n"
        "exeUrl=/Launcher\n"
        "logintexts=Loading the news ...\n"
        "loginTextX=80\n"
        "loginTextY=260\n"
        "minGameWidth=1000 ; the game needs room\n"
        "tipmsg1=Checking the game files ...\n"
        "tipmsg2=Entering the game (%d/4) ...\n"
        "tipmsg3=Loading failed: \n"
        "connectPort=23456\n" +
        QByteArray(movieLauncher ? "BoPlaySwf=1\n" : "") +
        "linkCount=4\n"
        "picCount=19\n"
        "[link1]\n"
        "type=1\nx=700\ny=27\n"
        "url=" +
        site +
        "/news?from=launcher;tab=1\n"
        "[link2]\n"
        "type=2\nx=866\ny=27\n"
        "; the minimise button uses no address; the launcher movie's second link does\n"
        "url=" +
        site +
        "/\n"
        "[link3]\n"
        "type=3\nx=906\ny=27\n"
        "[link4]\n"
        "type=4\nx=40\ny=100\nwidth=887\nheight=381\n"
        "url=" +
        site +
        "/\n"
        "[gamePic1]\n"
        "x=0\ny=16\nwidth=8\nheight=12\n"
        "[gamePic2]\n"
        "x=16\ny=16\nwidth=24\nheight=24\n"
        "; loading dialog: progress bar edges (left, top, right, bottom), its tile, and the\n"
        "; close button made from the pictures of link <count>\n"
        "[gamePic17]\n"
        "x=68\ny=200\nwidth=412\nheight=216\n"
        "[gamePic18]\n"
        "x=0\ny=16\nwidth=8\nheight=12\n"
        "[gamePic19]\n"
        "x=440\ny=8\ncount=3\n";
    return text;
}

// Any save failure is reported on stderr with its path and returns false, so the && chain in main
// stops at the first picture it cannot write.
bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "skin-generator: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QString out;
    QString launcherMovie;
    int port = 18080;
    // Options are read in pairs, so a final option with no value is dropped, and an unknown option
    // also skips the word after it. A repeated option keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0)
            out = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--launcher-movie") == 0)
            launcherMovie = QString::fromLocal8Bit(argv[i + 1]);
    }
    // A non-numeric port makes atoi return 0, which lands here as well, so a bad port and a
    // missing --out both give the usage text and exit code 2.
    if (out.isEmpty() || port <= 0 || port > 65535) {
        std::fprintf(stderr,
                     "usage: skin-generator --out DIR --port PORT [--launcher-movie SWF]\n");
        return 2;
    }
    // This must run before QGuiApplication is built, so that it starts without a display. A
    // QT_QPA_PLATFORM value that is already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // mkpath also creates missing parent folders and succeeds when config already exists, so
    // running again over an earlier output works.
    const QString config = QDir(out).filePath("config");
    if (!QDir().mkpath(config)) {
        std::fprintf(stderr, "skin-generator: cannot make %s\n", qPrintable(config));
        return 1;
    }
    const QColor web(40, 160, 90), window(70, 90, 130), close(190, 50, 50);
    // Short-circuiting stops at the first failed save and leaves the pictures already written in
    // place. Links 1 to 3 each get a normal (_n) and a pressed (_d) picture in matching sizes.
    bool ok = Save(demo::PaintBackground("Demo Launcher"), config + "/main1.png") &&
              Save(demo::PaintButton(140, 32, "Website", web, false), config + "/1_n.png") &&
              Save(demo::PaintButton(140, 32, "Website", web, true), config + "/1_d.png") &&
              Save(demo::PaintButton(32, 32, "_", window, false), config + "/2_n.png") &&
              Save(demo::PaintButton(32, 32, "_", window, true), config + "/2_d.png") &&
              Save(demo::PaintButton(32, 32, "X", close, false), config + "/3_n.png") &&
              Save(demo::PaintButton(32, 32, "X", close, true), config + "/3_d.png") &&
              Save(demo::PaintStyleSheet(), config + "/style.png") &&
              Save(demo::PaintLogo(), config + "/logo.png") &&
              Save(demo::PaintUpdateBackground(), config + "/update.png");
    // The movie is copied only when every picture was saved.
    if (ok && !launcherMovie.isEmpty()) {
        // The old copy is removed first because QFile::copy does not replace an existing
        // destination file.
        QFile::remove(config + "/launcher.swf");
        ok = QFile::copy(launcherMovie, config + "/launcher.swf");
        if (!ok)
            std::fprintf(stderr, "skin-generator: cannot copy %s\n", qPrintable(launcherMovie));
    }
    // cg.txt is written last and only if everything before it succeeded, so its presence means the
    // whole skin was written. Truncate empties any earlier file before writing.
    QFile cg(config + "/cg.txt");
    ok = ok && cg.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         cg.write(ConfigText(port, !launcherMovie.isEmpty())) > 0;
    // Every failure after the usage check ends with exit code 1.
    if (!ok) return 1;
    std::printf("skin written to %s (pages on port %d)\n", qPrintable(out), port);
    return 0;
}
