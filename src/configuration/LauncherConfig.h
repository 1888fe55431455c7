#pragma once
// The one configuration holder of the program: the package archive appended to the
// executable and the model read from its config/cg.txt. Filled once at start-up on the
// user-interface thread, read-only afterwards (readers on other threads need no lock).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <SimpleIni.h>
#include <QImage>

#include "configuration/ConfigRecords.h"
#include "configuration/FileMapping.h"
#include "configuration/MemoryZip.h"

class LauncherConfig {
public:
    LauncherConfig();
    ~LauncherConfig();
    LauncherConfig(const LauncherConfig&) = delete;
    LauncherConfig& operator=(const LauncherConfig&) = delete;

    // ---- package archive ----

    // Maps the running executable and opens the archive appended to it. Failures show
    // their start-up message (caption "启动失败") and return false.
    bool OpenPackage();
    // The same for any packaged executable (the operator tool, tests).
    bool OpenPackage(const std::string& executablePath);
    bool IsPackageOpen() const { return zip_ != nullptr; }

    // The whole uncompressed content of the entry; false when no entry has exactly
    // this name (case-sensitive) or its data is damaged.
    bool ReadPackageEntry(const char* entryName, std::vector<uint8_t>& content) const;

    // Decodes the entry into a 32-bit image with unpremultiplied alpha
    // (QImage::Format_ARGB32). A missing entry shows "读取图片失败"; a picture that
    // cannot be decoded fails silently.
    bool LoadPackageImage(const char* entryName, QImage& image) const;

    // The launcher background's loader: a missing entry shows "读取图片失败" and fails,
    // but bytes that are not a picture still succeed with a null image, which draws
    // nothing. The image owns its pixels, so nothing else needs to be kept alive.
    bool LoadPackageGdiImage(const char* entryName, QImage& image) const;

    // ---- configuration file ----

    // Reads and parses the INI entry (start-up passes "config/cg.txt"). A missing entry
    // shows "读取ini文件失败", a parse failure "装载ini文件失败".
    bool LoadIniFromPackage(const char* entryName);
    // Parses INI text handed over directly (tests, tools); no message.
    bool LoadIniFromText(std::string_view text);

    // Fills the model from the parsed document; see docs/package.md for every key.
    // An aesKey that is not 16 characters shows "len error" (caption "load fail");
    // a linkCount below 1 fails without a message.
    bool LoadConfig();

    // Value of the key, or the default when the section or key is missing. Section and
    // key names match without regard to ASCII case.
    const char* GetString(const char* section, const char* key, const char* defaultValue) const;
    // Decimal value with optional leading blanks and sign, read up to the first other
    // character ("1000 ;note" is 1000, "0x10" is 0, "abc" is 0), clamped to 32 bits.
    int32_t GetInt(const char* section, const char* key, int32_t defaultValue) const;

    // ---- the model: one field per key of [global] ----
    char gameheader[64] = "";
    std::vector<LinkInfo> links;
    std::vector<GamePicInfo> gamePics;
    std::vector<GameButtonInfo> gameButtons;
    int32_t logx = 0;
    int32_t logy = 0;
    int32_t titlex = 0;
    int32_t titley = 0;
    char title[128] = "";
    char from[64] = "";
    char initname[64] = "";
    char firstUrl[128] = "";
    bool BoLihk = false;
    bool BoRegedit = false;
    char notityTitle[64] = "";
    char notifyCloseTitle[64] = "";
    char clearFlashTitle[64] = "";
    char clearFlashMsg[128] = "";
    char versionUrl[128] = "";
    char exeUrl[128] = "";
    char ipEchoUrl[256] = "";  // page that reports the public address between "[" and "]"
    int32_t port = 80;
    char server[64] = "";
    char version[64] = "";
    char closeMsg[64] = "";
    char spid[20] = "kdvn_rox";
    char hashkey[32] = "hashkey.txt";
    char hashdicttxt[32] = "hashdict.txt";
    char hashdictzip[32] = "hashdict.zip";
    char aesKey[32] = "PlumTreeOrchard7";
    char swf[32] = "GameFrame.dat";
    char suffix[48] = "cbp,swf,zip,txt,dat";
    uint32_t titleColor = 16777215;
    int32_t minGameWidth = 800;
    int32_t minGameHeight = 600;
    bool BoPlaySwf = false;
    int32_t connectPort = 0;
    char logintexts[64] = "";
    int32_t loginTextX = 0;
    int32_t loginTextY = 0;
    std::vector<MenuInfo> menus;
    std::vector<std::string> tips;                         // tipmsg1 ... tipmsg5
    std::array<int32_t, 8> edges{9, 9, 9, 9, 9, 9, 9, 9};  // edgeImage1 ... edgeImage8

    static constexpr size_t kAesKeyLength = 16;

private:
    void ClosePackage();
    // Reads a picture's bytes; a missing entry shows "读取图片失败".
    bool ReadPictureEntry(const char* entryName, std::vector<uint8_t>& bytes) const;
    bool ReadFlag(const char* key) const;
    void ReadLinks(int32_t count);
    void ReadMenus(int32_t count);
    void ReadGamePics(int32_t count);
    void ReadGameButtons(int32_t count);

    launcher::FileMapping mapping_;
    unzFile zip_ = nullptr;
    CSimpleIniA ini_;
};
