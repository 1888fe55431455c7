#pragma once
// One movie connection: the handshake values, command 1 (set addresses) and
// command 2 (get file) with its cache lookup and remote fetch.
#include "fileserver/CCustomJXServerClientSocket.h"

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

class CSessionServer;

class CSessionClient : public CCustomJXServerClientSocket {
public:
    static constexpr std::uint64_t kTrimIntervalMs = 60000;
    // Fetches one session keeps in the HTTP client at a time: a few batches of the
    // client's ten transfers, enough to keep it busy; further misses wait here.
    static constexpr std::size_t kMaxFetchesInFlight = 32;
    // While this many misses wait, the session takes no new requests, so a peer
    // asking for one missing name after another holds a bounded list.
    static constexpr std::size_t kMaxWaitingFetches = 256;

    CSessionClient(CSessionServer* owner, int acceptedHandle, const sockaddr_in* peer);
    ~CSessionClient() override;

    void OnDisconnected() override;
    bool InputPaused() const override;
    void OnRun() override;
    void OnPacket(std::uint8_t command, PacketReader& reader) override;
    bool CheckHandshake(std::uint32_t value) override;
    void OnHandshake() override;

    CDataPacket* NewPacket(std::uint8_t command);
    void FinishPacket(CDataPacket* packet);

    // UTF-8 paths with '/' separators; a non-empty root gets a trailing '/'.
    void SetLocalRoot(std::string_view path);
    void SetResourceBase(std::string_view text);
    const std::string& LocalRoot() const { return localRoot; }
    const std::string& ResourceBase() const { return resourceBase; }

    void HandleSetAddresses(PacketReader& reader);
    void HandleGetFile(PacketReader& reader);
    void SendRemoteFile(bool failed, const std::u16string& cachePath, const std::string& address,
                        const char* body, std::size_t length, const std::string& echoText,
                        std::uint32_t echo1, std::uint32_t echo2, std::uint32_t echo3);
    // One of this session's fetches has been answered: the next waiting one starts.
    void OnFetchDone();
    std::size_t FetchesInFlight() const { return fetchesInFlight_; }
    std::size_t WaitingFetches() const { return waitingFetches_.size(); }

    std::int32_t sessionId = 0;
    std::uint64_t DisconnectTime() const { return disconnectTime; }

protected:
    CSessionServer* server;
    std::uint64_t disconnectTime = 0;
    std::uint64_t nextTrimTime = 0;
    std::string localRoot;
    std::string resourceBase;

private:
    struct Fetch {
        std::string name;
        std::string url;
        std::string cachePath;
        std::string echoText;
        std::uint32_t echo1, echo2, echo3;
    };

    // Answers from the cache; false when the cached copy is missing, stale or
    // changed while it was read.
    bool AnswerFromCache(const std::string& name, const std::string& cachePath,
                         const std::string& echoText, std::uint32_t echo1, std::uint32_t echo2,
                         std::uint32_t echo3);
    // The head of a command-2 answer, up to its size field.
    CDataPacket* StartFileAnswer(bool failed, std::uint32_t size, const std::string& echoText,
                                 std::uint32_t echo1, std::uint32_t echo2, std::uint32_t echo3);
    // One command-2 answer: content follows when failed is false, else the address.
    void SendFileAnswer(bool failed, std::uint32_t size, const char* content,
                        const std::string& address, const std::string& echoText,
                        std::uint32_t echo1, std::uint32_t echo2, std::uint32_t echo3);
    void RequestRemoteFile(const std::string& name, const std::string& cachePath,
                           const std::string& echoText, std::uint32_t echo1, std::uint32_t echo2,
                           std::uint32_t echo3);
    void StartFetch(const Fetch& fetch);

    std::size_t fetchesInFlight_ = 0;
    std::deque<Fetch> waitingFetches_;
};
