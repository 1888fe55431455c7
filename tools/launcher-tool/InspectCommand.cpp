// launcher-tool inspect EXE
// Loads a packaged launcher's configuration exactly as start-up does and prints the
// model as JSON. When start-up would stop, prints the message it would show.
#include <cstdio>
#include <string>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "ToolCommands.h"
#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"
#include "configuration/TextConvert.h"
#include "orblib/string/TextConversion.h"

namespace {

// The configuration strings are held as UTF-8, so they reach JSON without loss.
QString Text(const char* value) { return QString::fromUtf8(value); }

// Each field appears under its key name; the macros keep name and key identical.
#define TEXT_FIELD(object, record, field) (object).insert(#field, Text((record).field))
// Every integer width is cast to qint64 so that it matches a QJsonValue constructor and prints as
// a JSON number.
#define NUMBER_FIELD(object, record, field) \
    (object).insert(#field, static_cast<qint64>((record).field))
// Flag fields are cast to bool so that they print as true or false rather than as 0 or 1.
#define FLAG_FIELD(object, record, field) (object).insert(#field, static_cast<bool>((record).field))

QJsonArray Links(const LauncherConfig& config) {
    QJsonArray list;
    for (const LinkInfo& link : config.links) {
        QJsonObject o;
        TEXT_FIELD(o, link, url);
        NUMBER_FIELD(o, link, x);
        NUMBER_FIELD(o, link, y);
        NUMBER_FIELD(o, link, width);
        NUMBER_FIELD(o, link, height);
        NUMBER_FIELD(o, link, type);
        list.append(o);
    }
    return list;
}

QJsonArray Menus(const LauncherConfig& config) {
    QJsonArray list;
    for (const MenuInfo& menu : config.menus) {
        QJsonObject o;
        TEXT_FIELD(o, menu, title);
        NUMBER_FIELD(o, menu, type);
        list.append(o);
    }
    return list;
}

QJsonArray GamePics(const LauncherConfig& config) {
    QJsonArray list;
    for (const GamePicInfo& pic : config.gamePics) {
        QJsonObject o;
        NUMBER_FIELD(o, pic, x);
        NUMBER_FIELD(o, pic, y);
        NUMBER_FIELD(o, pic, width);
        NUMBER_FIELD(o, pic, height);
        NUMBER_FIELD(o, pic, interval);
        NUMBER_FIELD(o, pic, count);
        list.append(o);
    }
    return list;
}

QJsonArray GameButtons(const LauncherConfig& config) {
    QJsonArray list;
    for (const GameButtonInfo& button : config.gameButtons) {
        QJsonObject o;
        NUMBER_FIELD(o, button, x);
        NUMBER_FIELD(o, button, y);
        NUMBER_FIELD(o, button, type);
        NUMBER_FIELD(o, button, image);
        NUMBER_FIELD(o, button, color);
        TEXT_FIELD(o, button, title);
        TEXT_FIELD(o, button, url);
        list.append(o);
    }
    return list;
}

// Key names in the output are the member names exactly, odd spellings included, so the JSON tracks
// LauncherConfig field by field.
QJsonObject Model(const LauncherConfig& c) {
    QJsonObject o;
    TEXT_FIELD(o, c, gameheader);
    NUMBER_FIELD(o, c, logx);
    NUMBER_FIELD(o, c, logy);
    NUMBER_FIELD(o, c, titlex);
    NUMBER_FIELD(o, c, titley);
    TEXT_FIELD(o, c, title);
    TEXT_FIELD(o, c, from);
    TEXT_FIELD(o, c, initname);
    TEXT_FIELD(o, c, firstUrl);
    FLAG_FIELD(o, c, BoLihk);
    FLAG_FIELD(o, c, BoRegedit);
    TEXT_FIELD(o, c, notityTitle);
    TEXT_FIELD(o, c, notifyCloseTitle);
    TEXT_FIELD(o, c, clearFlashTitle);
    TEXT_FIELD(o, c, clearFlashMsg);
    TEXT_FIELD(o, c, versionUrl);
    TEXT_FIELD(o, c, exeUrl);
    TEXT_FIELD(o, c, ipEchoUrl);
    NUMBER_FIELD(o, c, port);
    TEXT_FIELD(o, c, server);
    TEXT_FIELD(o, c, version);
    TEXT_FIELD(o, c, closeMsg);
    TEXT_FIELD(o, c, spid);
    TEXT_FIELD(o, c, hashkey);
    TEXT_FIELD(o, c, hashdicttxt);
    TEXT_FIELD(o, c, hashdictzip);
    TEXT_FIELD(o, c, aesKey);
    TEXT_FIELD(o, c, swf);
    TEXT_FIELD(o, c, suffix);
    NUMBER_FIELD(o, c, titleColor);
    NUMBER_FIELD(o, c, minGameWidth);
    NUMBER_FIELD(o, c, minGameHeight);
    FLAG_FIELD(o, c, BoPlaySwf);
    NUMBER_FIELD(o, c, connectPort);
    TEXT_FIELD(o, c, logintexts);
    NUMBER_FIELD(o, c, loginTextX);
    NUMBER_FIELD(o, c, loginTextY);
    o.insert("links", Links(c));
    o.insert("menus", Menus(c));
    o.insert("gamePics", GamePics(c));
    o.insert("gameButtons", GameButtons(c));
    QJsonArray tips;
    // Each tip is a std::string and is read as UTF-8 by fromStdString.
    for (const auto& tip : c.tips) tips.append(QString::fromStdString(tip));
    o.insert("tips", tips);
    QJsonArray edges;
    // Edges stay plain numbers in their stored order.
    for (int32_t edge : c.edges) edges.append(edge);
    o.insert("edges", edges);
    return o;
}

#undef TEXT_FIELD
#undef NUMBER_FIELD
#undef FLAG_FIELD

}  // namespace

int RunInspectCommand(const ToolArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: launcher-tool inspect EXE\n");
        return 2;
    }
    const std::string& exe = args[0];
    // Start-up cannot run from a file it cannot open, so this is the tool's own error.
    if (!QFileInfo(QString::fromStdString(exe)).isFile()) {
        std::fprintf(stderr, "launcher-tool inspect: cannot read %s\n", exe.c_str());
        return 1;
    }

    // Start-up's message boxes become lines on stderr: exactly the text a user would see.
    launcher::SetMessageBoxHandler([](const launcher::MessageBoxRequest& request) {
        // Message text is UTF-16; characters that cannot convert are replaced instead of dropping
        // the whole line.
        std::fprintf(stderr, "%s\n", orblib::string::Utf16ToUtf8Replacing(request.text).c_str());
        // Answering OK stands in for a user who dismisses the box, so the start-up step goes on as
        // it would on screen.
        return static_cast<int>(launcher::kIdOk);
    });

    LauncherConfig config;
    QImage background;
    // The && chain keeps start-up's order and stops at the first failing step: open the appended
    // package, read config/cg.txt, build the model, and then decode the background. The image is
    // only loaded so that a broken main1.png fails here as it would at start-up.
    const bool started = config.OpenPackage(exe) && config.LoadIniFromPackage("config/cg.txt") &&
                         config.LoadConfig() &&
                         config.LoadPackageGdiImage("config/main1.png", background);
    // The handler is cleared before anything else runs, so no later box is turned into a stderr
    // line.
    launcher::SetMessageBoxHandler({});
    // The reason has already been printed by the handler, so only the exit code is left to give.
    if (!started) return 1;

    const QByteArray json = QJsonDocument(Model(config)).toJson(QJsonDocument::Indented);
    // Bytes are written raw; toJson already produced UTF-8.
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}
