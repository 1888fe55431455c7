/*
 * Assembles a test skin for the game window. StyleSheet paints a sprite sheet and ConfigText
 * writes the matching configuration, and Build packs both with a plain white logo. Build then
 * points a FakeGameApp at a cache folder inside the temporary directory and, if a movie is given,
 * writes it there encrypted under kFrameKey as the file the configuration names. MakeDialog
 * dereferences app, so it needs a Build call that got past creating the app.
 */
#include "GameWindowFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "cacheformat/ResourceTransforms.h"

namespace gametest {

namespace {

// Pieces: top-left 6x27, top edge 27 high, top-right 6x27, side edges 3 wide,
// bottom-left 4x5, bottom edge 3 high, bottom-right 4x5; then a 28x20 button cell
// with its pressed and hover rows 2 pixels apart.
QImage StyleSheet() {
    // Each filled rectangle matches the x, y, width and height of one gamePic section in
    // ConfigText, and the grey fill marks every pixel no piece uses.
    QImage sheet(200, 70, QImage::Format_ARGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter p(&sheet);
    p.fillRect(0, 0, 6, 27, kTopLeftColor);
    p.fillRect(10, 0, 20, 27, kTopEdgeColor);
    p.fillRect(40, 0, 6, 27, QColor(0, 200, 200));
    p.fillRect(50, 0, 3, 20, QColor(200, 0, 200));
    p.fillRect(60, 0, 3, 20, QColor(200, 200, 200));
    p.fillRect(70, 0, 4, 5, QColor(100, 50, 0));
    p.fillRect(80, 0, 10, 3, QColor(50, 100, 0));
    p.fillRect(100, 0, 4, 5, kBottomRightColor);
    // The button cell's three rows start at y 0, 22 and 44: each row is 20 high, plus the 2-pixel
    // interval declared for picture 9.
    p.fillRect(120, 0, 28, 20, QColor(250, 120, 0));
    p.fillRect(120, 22, 28, 20, QColor(120, 250, 0));
    p.fillRect(120, 44, 28, 20, QColor(0, 120, 250));
    return sheet;
}

std::string ConfigText(const GameSkinOptions& o) {
    // The counts at the end of this text must match the sections appended below: 9 gamePic
    // sections, 7 gamebutton sections and 3 menu sections.
    std::string text =
        "\xEF\xBB\xBF[global]\n"
        "title=Game\nversion=1.01\ntitlex=" +
        std::to_string(kTitleX) + "\ntitley=" + std::to_string(kTitleY) +
        "\ntitleColor=65535\n"  // yellow: red in the lowest byte
        "logx=8\nlogy=2\n"
        "aesKey=" +
        kFrameKey +
        "\nswf=GameFrame.dat\n"
        "closeMsg=Leave the game?\n"
        "notityTitle=Game tray\nnotifyCloseTitle=Quit the game\n"
        "initname=" +
        o.initname + "\nclearFlashTitle=Cache\nclearFlashMsg=Clear the cache?\n" +
        "from=" + o.from + "\nipEchoUrl=" + o.ipEchoUrl +
        "\nminGameWidth=" + std::to_string(o.minGameWidth) +
        "\nminGameHeight=" + std::to_string(o.minGameHeight) +
        "\nlinkCount=1\npicCount=9\ngameButtonCount=7\nmenuCount=3\n";
    // edgeImage1 to edgeImage8 assign gamePic1 to gamePic8 to the frame pieces in order.
    for (int n = 1; n <= 8; ++n)
        text += "edgeImage" + std::to_string(n) + "=" + std::to_string(n) + "\n";
    text += "[link1]\ntype=1\n";
    const char* pics[] = {"x=0\ny=0\nwidth=6\nheight=27",
                          "x=10\ny=0\nwidth=20\nheight=27",
                          "x=40\ny=0\nwidth=6\nheight=27",
                          "x=50\ny=0\nwidth=3\nheight=20",
                          "x=60\ny=0\nwidth=3\nheight=20",
                          "x=70\ny=0\nwidth=4\nheight=5",
                          "x=80\ny=0\nwidth=10\nheight=3",
                          "x=100\ny=0\nwidth=4\nheight=5",
                          "x=120\ny=0\nwidth=28\nheight=20\ninterval=2"};
    // pics[i] becomes section gamePic(i+1), so the button cell is picture 9, the one the buttons'
    // image=9 refers to.
    for (int i = 0; i < 9; ++i) text += "[gamePic" + std::to_string(i + 1) + "]\n" + pics[i] + "\n";
    // Close, maximise, restore, settings, a hidden link button, a link button and a
    // record whose picture does not exist.
    const char* buttons[] = {
        "x=-28\ny=2\ntype=5\nimage=9",   "x=-56\ny=2\ntype=6\nimage=9",
        "x=-56\ny=2\ntype=10\nimage=9",  "x=-84\ny=2\ntype=11\nimage=9",
        "x=-112\ny=2\ntype=13\nimage=9", "x=-140\ny=2\ntype=12\nimage=9\nurl=http://a/?x=1;y=2",
        "x=-168\ny=2\ntype=7\nimage=10",
    };
    for (int i = 0; i < 7; ++i)
        text += "[gamebutton" + std::to_string(i + 1) + "]\n" + buttons[i] + "\n";
    text +=
        "[menu1]\ntitle=Relogin\ntype=1\n"
        "[menu2]\ntitle=Version\ntype=4\n"
        "[menu3]\ntitle=Start with the session\ntype=5\n";
    return text;
}

}  // namespace

// Returns false if the package fails to load, if encryption reports a length other than the
// movie's, or if the frame file cannot be fully written. With an empty movie it returns true once
// the app exists, and no frame file is written.
bool GameWindowFixture::Build(const GameSkinOptions& options, const QByteArray& movie) {
    QImage logo(24, 20, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255));
    if (!package.Load({{"config/cg.txt", QByteArray::fromStdString(ConfigText(options))},
                       {"config/style.png", guitest::PngBytes(StyleSheet())},
                       {"config/logo.png", guitest::PngBytes(logo)}}))
        return false;
    // The trailing slash lets the frame path be built below by plain concatenation.
    const QString cache = dir.filePath("cache") + "/";
    QDir().mkpath(cache);
    app = std::make_unique<FakeGameApp>(package.config, cache.toStdString());
    app->settingsFile = dir.filePath("config.ini").toStdString();
    if (movie.isEmpty()) return true;
    // The output buffer is the movie's size, and success requires EncryptGameFrame to return
    // exactly that length.
    QByteArray encrypted(movie.size(), '\0');
    if (EncryptGameFrame(movie.constData(), static_cast<int>(movie.size()), kFrameKey,
                         encrypted.data()) != movie.size())
        return false;
    QFile frame(cache + "GameFrame.dat");
    return frame.open(QIODevice::WriteOnly) && frame.write(encrypted) == encrypted.size();
}

std::unique_ptr<launcher::CGameDialog> GameWindowFixture::MakeDialog() {
    return std::make_unique<launcher::CGameDialog>(*app);
}

}  // namespace gametest
