#include "fileserver/CSessionClient.h"

#include "cacheformat/CheckValue.h"
#include "cacheformat/ResourceTransforms.h"
#include "fileserver/CSessionServer.h"
#include "fileserver/CheckValueMemo.h"
#include "fileserver/HashDictionary.h"
#include "fileserver/ResourceName.h"
#include "fileserver/SessionProtocol.h"
#include "orblib/Clock.h"
#include "orblib/Log.h"
#include "orblib/string/TextConversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace proto = launcher::protocol;

namespace {

constexpr std::size_t kSessionRootUnits = 255;
constexpr std::size_t kSessionBaseBytes = 255;

std::u16string Wide(std::string_view text) { return orblib::string::Utf8ToUtf16Replacing(text); }

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

// Cuts UTF-8 text so that its UTF-16 form has at most maxUnits units.
std::string_view CutToUnits(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::size_t need = len == 4 ? 2 : 1;
        if (units + need > maxUnits) break;
        units += need;
        i = std::min(text.size(), i + len);
    }
    return text.substr(0, i);
}

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// Fills length bytes unless the file ends or fails first.
bool ReadExactly(int fd, char* into, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::read(fd, into, std::min<std::size_t>(length, 1u << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t Now32() { return static_cast<std::uint32_t>(orblib::GetTickCount64ms()); }

}  // namespace

CSessionClient::CSessionClient(CSessionServer* owner, int acceptedHandle, const sockaddr_in* peer)
    : server(owner) {
    AdoptConnection(acceptedHandle, peer);
}

CSessionClient::~CSessionClient() {
    // Closing here, while this object is still whole, lets OnDisconnected run.
    Close();
}

void CSessionClient::OnDisconnected() {
    disconnectTime = orblib::GetTickCount64ms();
    // Answers can no longer reach the movie: waiting misses are not fetched.
    std::deque<Fetch>().swap(waitingFetches_);
    server->OnSessionDisconnected();
}

bool CSessionClient::InputPaused() const {
    return CCustomJXServerClientSocket::InputPaused() ||
           waitingFetches_.size() >= kMaxWaitingFetches;
}

void CSessionClient::OnRun() {
    const std::uint64_t now = orblib::GetTickCount64ms();
    if (now >= nextTrimTime) {
        Trim();
        nextTrimTime = now + kTrimIntervalMs;
    }
}

bool CSessionClient::CheckHandshake(std::uint32_t value) {
    return value == proto::kClientHandshake;
}

void CSessionClient::OnHandshake() {
    const std::u16string root = Wide(localRoot);
    orblib::Log(orblib::kLogInfo, u"连接新的客户端,localddr=%s", root.c_str());
    CDataPacket* packet = AllocPacket();
    packet->WriteU32(proto::kServerHandshake);
    SendPacket(packet);
}

void CSessionClient::OnPacket(std::uint8_t command, PacketReader& reader) {
    if (command == proto::kCommandSetAddresses)
        HandleSetAddresses(reader);
    else if (command == proto::kCommandGetFile)
        HandleGetFile(reader);
}

CDataPacket* CSessionClient::NewPacket(std::uint8_t command) {
    CDataPacket* packet = AllocPacket();
    packet->WriteU32(proto::kPacketMagic);
    packet->WriteU32(0);  // body length, set by FinishPacket
    packet->WriteByte(command);
    return packet;
}

void CSessionClient::FinishPacket(CDataPacket* packet) {
    const auto bodyLength = static_cast<std::uint32_t>(packet->dataEnd - packet->storageBegin -
                                                       proto::kFrameHeaderSize);
    auto* field = reinterpret_cast<std::uint8_t*>(packet->storageBegin) + 4;
    for (int i = 0; i < 4; ++i) field[i] = static_cast<std::uint8_t>(bodyLength >> (8 * i));
    SendPacket(packet);
}

void CSessionClient::SetLocalRoot(std::string_view path) {
    localRoot.assign(CutToUnits(path, kSessionRootUnits - 1));
    if (!localRoot.empty() && localRoot.back() != '/') localRoot.push_back('/');
}

void CSessionClient::SetResourceBase(std::string_view text) {
    resourceBase.assign(CutUtf8(text, kSessionBaseBytes - 1));
    if (!resourceBase.empty() && resourceBase.back() != '/') resourceBase.push_back('/');
}

void CSessionClient::HandleSetAddresses(PacketReader& reader) {
    char buffer[proto::kRootBufferSize];
    reader.ReadString(buffer, sizeof buffer);
    const std::string root(buffer);
    const auto root16 = orblib::string::Utf8ToUtf16Strict(root);
    // A root the movie names is used for reading and writing files, so it must
    // lie inside the cache folder the launcher chose.
    if (!root16 || root16->size() + 1 > static_cast<std::size_t>(proto::kMaxRootUnits) ||
        !server->IsAllowedLocalRoot(root)) {
        orblib::Log(orblib::kLogInfo, u"地址设置error");
        return;
    }
    orblib::Log(orblib::kLogInfo, u"本地地址设置为%s", root16->c_str());
    SetLocalRoot(root);

    reader.ReadString(buffer, sizeof buffer);
    const std::string base(buffer);
    const std::u16string base16 = Wide(base);
    // Fetches go to the base with libcurl, which also reads files and speaks other
    // protocols: a movie may only point it at a web server.
    if (base16.size() + 1 > static_cast<std::size_t>(proto::kMaxRootUnits) ||
        !launcher::IsWebAddress(base)) {
        orblib::Log(orblib::kLogError, u"资源地址设置error");
        return;
    }
    orblib::Log(orblib::kLogInfo, u"资源地址设置为%s", base16.c_str());
    SetResourceBase(base);
}

void CSessionClient::HandleGetFile(PacketReader& reader) {
    const std::uint32_t echo1 = reader.ReadU32();
    const std::uint32_t echo2 = reader.ReadU32();
    const std::uint32_t echo3 = reader.ReadU32();
    char echoBuffer[proto::kEchoTextBufferSize];
    char nameBuffer[proto::kNameBufferSize];
    reader.ReadString(echoBuffer, sizeof echoBuffer);
    int nameBytes = 0;
    reader.ReadString(nameBuffer, sizeof nameBuffer, &nameBytes);
    const std::string echoText(echoBuffer);
    // Every byte received counts, so that a zero byte inside the name is seen.
    const std::string name(nameBuffer, static_cast<std::size_t>(nameBytes));

    if (!launcher::IsConfinedResourceName(name)) {
        const std::string address = resourceBase + std::string(nameBuffer);
        orblib::Log(orblib::kLogError, u"refused file name %hs", nameBuffer);
        SendFileAnswer(true, 0, nullptr, address, echoText, echo1, echo2, echo3);
        return;
    }
    // Without a cache folder nothing is read or written: the file is only fetched.
    const std::string cachePath = localRoot.empty() ? std::string() : localRoot + name;
    if (!cachePath.empty() && AnswerFromCache(name, cachePath, echoText, echo1, echo2, echo3))
        return;
    RequestRemoteFile(name, cachePath, echoText, echo1, echo2, echo3);
}

bool CSessionClient::AnswerFromCache(const std::string& name, const std::string& cachePath,
                                     const std::string& echoText, std::uint32_t echo1,
                                     std::uint32_t echo2, std::uint32_t echo3) {
    const auto expected = static_cast<std::uint32_t>(launcher::LookupHashDictionary(name));
    const bool listed = IsCachedSuffix(cachePath);
    // An unlisted file is checked by its size, which needs no read: a stale one
    // costs nothing.
    if (!listed && ComputeCheckValue(cachePath, nullptr, 0, true) != expected) return false;

    const int fd = ::open(cachePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const FileCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (!proto::FitsFileAnswer(size, echoText.size())) {
        // Neither this copy nor a fetched one could be framed.
        orblib::Log(orblib::kLogError, u"file too large to answer %hs", name.c_str());
        SendFileAnswer(true, 0, nullptr, resourceBase + name, echoText, echo1, echo2, echo3);
        return true;
    }

    // The file is read straight into the answer, and the check is taken over the
    // very bytes that are sent, so a file that changes or shrinks meanwhile is
    // fetched instead of answered inconsistently. A listed file read and checked
    // before, and unchanged since (same inode, size and times before and after this
    // read), keeps the check value it had then.
    CDataPacket* packet =
        StartFileAnswer(false, static_cast<std::uint32_t>(size), echoText, echo1, echo2, echo3);
    char* content = packet->Append(static_cast<std::size_t>(size));
    const bool whole = ReadExactly(fd, content, static_cast<std::size_t>(size));
    struct stat after {};
    const bool unchanged = whole && ::fstat(fd, &after) == 0 && SameFileState(info, after);
    ScrambleWords(content, static_cast<int>(std::min<std::uint64_t>(size, kScrambledHeadBytes)));
    CheckValueMemo& memo = CheckValueMemo::Shared();
    std::optional<std::uint32_t> actual = listed && unchanged ? memo.Find(info) : std::nullopt;
    if (!actual) {
        actual = size == 0
                     ? 0u
                     : ComputeCheckValue(cachePath, content, static_cast<std::size_t>(size), false)
                           .value_or(~expected);
        if (listed && unchanged) memo.Remember(info, *actual);
    }
    if (!whole || *actual != expected) {
        packet->dataEnd = packet->storageBegin;  // nothing written: back to the pool
        SendPacket(packet);
        return false;
    }
    FinishPacket(packet);
    return true;
}

void CSessionClient::RequestRemoteFile(const std::string& name, const std::string& cachePath,
                                       const std::string& echoText, std::uint32_t echo1,
                                       std::uint32_t echo2, std::uint32_t echo3) {
    // The address is taken now: a later command 1 applies to later requests only.
    Fetch fetch{name, resourceBase + name, cachePath, echoText, echo1, echo2, echo3};
    if (fetchesInFlight_ < kMaxFetchesInFlight)
        StartFetch(fetch);
    else
        waitingFetches_.push_back(std::move(fetch));
}

void CSessionClient::StartFetch(const Fetch& fetch) {
    const std::u16string localName16 = Wide(fetch.name);
    orblib::Log(orblib::kLogInfo, u"gets file %s,tick=%u", localName16.c_str(), Now32());
    launcher::IResourceFetcher* fetcher = server->ResourceFetcher();
    if (!fetcher) return;
    RemoteFileRequest pending{sessionId,   fetch.url,   fetch.cachePath, fetch.echoText,
                              fetch.echo1, fetch.echo2, fetch.echo3};
    launcher::ResourceFetch request{fetch.url, fetch.cachePath};
    // The server, not this session, receives the result: the session may be gone by then.
    CSessionServer* owner = server;
    const bool started = fetcher->Fetch(
        std::move(request),
        [owner, pending = std::move(pending)](const launcher::FetchedResource& result) {
            owner->OnRemoteFileDone(pending, result);
        });
    if (started) ++fetchesInFlight_;
}

void CSessionClient::OnFetchDone() {
    if (fetchesInFlight_ > 0) --fetchesInFlight_;
    while (fetchesInFlight_ < kMaxFetchesInFlight && !waitingFetches_.empty()) {
        const Fetch fetch = std::move(waitingFetches_.front());
        waitingFetches_.pop_front();
        StartFetch(fetch);
    }
}

void CSessionClient::SendRemoteFile(bool failed, const std::u16string& cachePath,
                                    const std::string& address, const char* body,
                                    std::size_t length, const std::string& echoText,
                                    std::uint32_t echo1, std::uint32_t echo2, std::uint32_t echo3) {
    orblib::Log(orblib::kLogInfo, u"get file from remote %s,tick=%u,usetime=%d", cachePath.c_str(),
                Now32(), 0);
    if (!proto::FitsFileAnswer(length, echoText.size())) {
        orblib::Log(orblib::kLogError, u"file too large to answer %s", cachePath.c_str());
        SendFileAnswer(true, 0, nullptr, address, echoText, echo1, echo2, echo3);
        return;
    }
    SendFileAnswer(failed, static_cast<std::uint32_t>(length), body, address, echoText, echo1,
                   echo2, echo3);
}

CDataPacket* CSessionClient::StartFileAnswer(bool failed, std::uint32_t size,
                                             const std::string& echoText, std::uint32_t echo1,
                                             std::uint32_t echo2, std::uint32_t echo3) {
    CDataPacket* packet = NewPacket(proto::kCommandGetFile);
    packet->WriteU32(echo1);
    packet->WriteU32(echo2);
    packet->WriteU32(echo3);
    packet->WriteString(echoText.c_str(), -1);
    packet->WriteByte(failed ? 1 : 0);
    packet->WriteU32(size);
    return packet;
}

void CSessionClient::SendFileAnswer(bool failed, std::uint32_t size, const char* content,
                                    const std::string& address, const std::string& echoText,
                                    std::uint32_t echo1, std::uint32_t echo2, std::uint32_t echo3) {
    CDataPacket* packet = StartFileAnswer(failed, size, echoText, echo1, echo2, echo3);
    if (!failed) {
        if (size > 0) packet->WriteBytes(content, size);
    } else {
        packet->WriteString(address.c_str(), -1);
    }
    FinishPacket(packet);
}
