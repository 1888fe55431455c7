/*
 * Builds the inputs the loading tests feed the loader: zlib CRC-32 values, one-entry in-memory
 * zips and dictionary records. It starts and stops the process-wide HTTP client and resource
 * server, and runs a loopback httplib server that answers from a path map and logs every target it
 * receives. The answer map and target log are shared between the test thread and the server
 * thread, so both sit behind one mutex. Start must run before Url, because the port is only known
 * once the socket is bound. TestApp and RecordingServer write each call into a shared CallLog and
 * then pass it on to the real router or FileServer-backed server.
 */
#include "LoadingTestSupport.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

#include "cacheformat/CheckValue.h"
#include "configuration/MemoryZip.h"
#include "fileserver/FileServer.h"
#include "http/CCurlHttpClient.h"
#include "orblib/string/TextConversion.h"

namespace loadingtest {

// Starts zlib's crc32 from 0 and narrows to 32 bits, since zlib's return type may be wider.
std::uint32_t Crc32(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string ZipOf(const std::string& entryName, const std::string& content) {
    launcher::MemoryZipWriter writer;
    writer.Add(entryName, content.data(), content.size());
    writer.Finish();
    return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

// Tries the seed followed by 0, 1, 2, … in decimal and returns the first candidate whose CRC-32
// has bit 31 set.
std::string BytesWithHighCrc(const std::string& seed) {
    for (int i = 0;; ++i) {
        std::string candidate = seed + std::to_string(i);
        if (Crc32(candidate) & 0x80000000u) return candidate;
    }
}

// Each record is one length byte, the name, then four fixed bytes; "ui/main.swf" is 11 characters,
// so its record starts with byte 11.
std::string DictionaryRecords() {
    std::string out;
    for (const char* name : {"ui/main.swf", "maps/1.cbp", "sound/a.mp3"}) {
        out += static_cast<char>(std::char_traits<char>::length(name));
        out += name;
        out += std::string("\x01\x02\x03\x04", 4);
    }
    return out;
}

bool StartProcessServices() {
    CCurlHttpClient* client = CCurlHttpClient::GetInstance();
    // False only when no client instance exists; the outcome of Start does not change the result.
    if (!client) return false;
    // A client started by an earlier step of the same test is as good.
    static_cast<void>(client->Start());
    SetCachedSuffixes(u"cbp,swf,zip,txt,dat");
    return true;
}

void StopProcessServices() {
    FileServer::Shutdown();
    CCurlHttpClient::Shutdown();
}

ContentServer::ContentServer() {
    // The pattern matches every path. The handler runs on the server thread, hence the lock
    // against Set and Targets on the test thread. The target, query included, is logged before the
    // lookup, so 404s are traced too. The lookup uses only the path, without the query.
    server.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex);
        targets.push_back(request.target);
        const auto found = answers.find(request.path);
        if (found == answers.end()) {
            response.status = 404;
            response.set_content("not here", "text/plain");
            return;
        }
        response.status = found->second.status;
        response.set_content(found->second.body, "application/octet-stream");
    });
}

ContentServer::~ContentServer() {
    // Stop and join only when Start got as far as launching the listener thread.
    if (thread.joinable()) {
        server.stop();
        thread.join();
    }
}

bool ContentServer::Start() {
    // Port 0 lets the system pick a free loopback port; a non-positive result means binding
    // failed.
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;
    thread = std::thread([this] { server.listen_after_bind(); });
    // Waits up to five seconds for the listener, so the first request does not race the server's
    // start.
    return WaitUntil([this] { return server.is_running(); }, std::chrono::seconds(5));
}

std::string ContentServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void ContentServer::Set(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex);
    answers[path] = std::move(answer);
}

std::vector<std::string> ContentServer::Targets() const {
    std::lock_guard<std::mutex> lock(mutex);
    return targets;
}

std::string ContentServer::GameXml(const std::string& cdnUrl) const {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  "
           "<flashVars>user=7&amp;zone=2</flashVars>\n"
           "  <cdnUrl>" +
           cdnUrl + "</cdnUrl>\n  <asynUrl>" + Url("/notify?game=1") + "</asynUrl>\n</root>\n";
}

void ContentServer::ServeGame(const std::string& cdnUrl, const std::string& frame,
                              const std::string& dictionary) {
    // hashkey.txt holds the decimal CRC-32 of frame and dictionary separated by a space, the form
    // ParseHashKeyText reads. The /cdn paths assume cdnUrl is Url("/cdn").
    Set("/game", {200, GameXml(cdnUrl)});
    Set("/notify", {200, "ok"});
    Set("/cdn/hashkey.txt",
        {200, std::to_string(Crc32(frame)) + " " + std::to_string(Crc32(dictionary))});
    Set("/cdn/hashdict.zip", {200, ZipOf("hashdict.txt", dictionary)});
    Set("/cdn/GameFrame.dat", {200, frame});
}

TestApp::TestApp(CallLog& callLog, std::string folder) : cacheDir(std::move(folder)), log(callLog) {
    // Three tips in the shape StepTip needs: start, a step format with %d, and a failure prefix.
    config.tips = {"start..", "step (%d/4)...", "failed:"};
}

TestApp::~TestApp() { router.SetLoadingSink({}); }

void TestApp::SetCdnAddress(const std::string& address) {
    cdnAddress = address;
    if (!cdnAddress.empty() && cdnAddress.back() != '/') cdnAddress += '/';
    log.Add("SetCdnAddress:" + cdnAddress);
}

void TestApp::SetEnterGame(bool value) {
    enterGame = value;
    log.Add("SetEnterGame");
}

void TestApp::RequestUrl(int id, const std::string& url) {
    {
        // The request is recorded before routing, so Requests already shows the id even if its
        // answer arrives at once.
        std::lock_guard<std::mutex> lock(mutex);
        requests.emplace_back(id, url);
    }
    router.RequestUrl(id, url);
}

void TestApp::DispatchResponses() {
    if (CCurlHttpClient* client = CCurlHttpClient::GetInstance()) client->DispatchResponses();
}

std::vector<std::pair<int, std::string>> TestApp::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

bool TestApp::RequestedId(int id) const {
    for (const auto& request : Requests())
        if (request.first == id) return true;
    return false;
}

int RecordingServer::Start(int port) {
    // The trace logs the requested port, while the port actually bound is kept in boundPort.
    boundPort = real.Start(port);
    log.Add("Start:" + std::to_string(port));
    return boundPort;
}

void RecordingServer::StartProcessing() {
    log.Add("StartProcessing");
    real.StartProcessing();
}

void RecordingServer::LoadHashDictionary(const std::string& path) {
    log.Add("LoadHashDictionary:" + path);
    real.LoadHashDictionary(path);
}

void RecordingServer::SetLocalRoot(const std::string& path) {
    log.Add("SetLocalRoot:" + path);
    real.SetLocalRoot(path);
}

void RecordingServer::SetResourceBase(const std::string& address) {
    log.Add("SetResourceBase:" + address);
    real.SetResourceBase(address);
}

}  // namespace loadingtest
