// The package side of LauncherConfig: mapping the executable, locating and opening
// the appended archive, reading entries and pictures.
#include "configuration/LauncherConfig.h"

#include "configuration/MessageBox.h"
#include "configuration/PackageLocator.h"
#include "configuration/TextConvert.h"

namespace {

constexpr const char* kStartupFailed = "启动失败";

void StartupMessage(const char* text) { launcher::ShowMessageBox(text, kStartupFailed); }

// The running executable; /proc keeps it readable even after the file is renamed.
constexpr const char* kOwnExecutable = "/proc/self/exe";

// Any format Qt reads; a null image when the bytes are not a picture.
QImage DecodePicture(const std::vector<uint8_t>& bytes) {
    // Qt guesses the format from the bytes; the empty check returns a null image before any
    // decoding is attempted.
    QImage decoded;
    if (bytes.empty() || !decoded.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) {
        return QImage();
    }
    // Conversion gives every caller the same pixel layout whatever the stored format was.
    return decoded.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

LauncherConfig::LauncherConfig() {
    // Unicode mode makes SimpleIni treat the data as UTF-8; with multi-key and multi-line off, a
    // key holds a single one-line value.
    ini_.SetUnicode(true);
    ini_.SetMultiKey(false);
    ini_.SetMultiLine(false);
}

LauncherConfig::~LauncherConfig() {
    ClosePackage();
    ReleaseConvertBuffer();
}

// Can be called repeatedly. The archive is closed before the mapping because minizip reads
// straight out of the mapped bytes.
void LauncherConfig::ClosePackage() {
    if (zip_ != nullptr) unzClose(zip_);
    zip_ = nullptr;
    mapping_.Close();
}

bool LauncherConfig::OpenPackage() { return OpenPackage(kOwnExecutable); }

bool LauncherConfig::OpenPackage(const std::string& executablePath) {
    // Reopening first releases any earlier archive and mapping.
    ClosePackage();
    switch (mapping_.Open(executablePath)) {
        case launcher::FileMapping::Result::Ok:
            break;
        case launcher::FileMapping::Result::OpenFailed:
            // A file that cannot be opened fails silently; only a failed mapping shows a message.
            return false;
        case launcher::FileMapping::Result::MapFailed:
            StartupMessage("CreateMapFile fail");
            return false;
    }

    const auto image = mapping_.Bytes();
    const uint64_t start = launcher::FindPackageStart(image);
    // FindPackageStart returns the size or more when nothing lies behind the image.
    if (start >= image.size()) {
        StartupMessage("没有附加配置文件,请打包配置文件");
        mapping_.Close();
        return false;
    }
    // The archive runs from start to the end of the file; the mapping stays open for as long as
    // zip_ reads from it.
    zip_ = launcher::OpenZipFromMemory(image.data() + start, image.size() - start);
    if (zip_ == nullptr) {
        StartupMessage("OpenZip失败");
        mapping_.Close();
        return false;
    }
    return true;
}

bool LauncherConfig::ReadPackageEntry(const char* entryName, std::vector<uint8_t>& content) const {
    return launcher::ReadZipEntry(zip_, entryName, content);
}

bool LauncherConfig::ReadPictureEntry(const char* entryName, std::vector<uint8_t>& bytes) const {
    if (ReadPackageEntry(entryName, bytes)) return true;
    StartupMessage("读取图片失败");
    return false;
}

bool LauncherConfig::LoadPackageImage(const char* entryName, QImage& image) const {
    std::vector<uint8_t> bytes;
    if (!ReadPictureEntry(entryName, bytes)) return false;
    QImage decoded = DecodePicture(bytes);
    // The caller's image is left untouched when decoding fails.
    if (decoded.isNull()) return false;
    image = std::move(decoded);
    return true;
}

bool LauncherConfig::LoadPackageGdiImage(const char* entryName, QImage& image) const {
    std::vector<uint8_t> bytes;
    if (!ReadPictureEntry(entryName, bytes)) return false;
    // Unlike LoadPackageImage, undecodable bytes still count as success.
    image = DecodePicture(bytes);
    return true;
}
