/*
 * Runs the loading sequence: StartServerAndRequest asks for the game parameters, and each answer
 * arriving in OnHttpResult is routed by its request id to a reader that stores data or issues the
 * next requests (parameters, then hash key, then whichever of dictionary and frame is out of
 * date). Every answered step, failed or not, advances the progress bar and the tip; only stored or
 * up-to-date files set the ready flags. OnTimer delivers answers and hands over once both flags
 * are set. Begin comes before a run, Activate before answers are taken, and a file-scope flag
 * shared by all loaders gates every answer.
 */
#include "loading/GameLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "cacheformat/CheckValue.h"
#include "cacheformat/WholeFile.h"
#include "configuration/LauncherConfig.h"
#include "configuration/MessageBox.h"
#include "loading/DictionaryArchive.h"
#include "loading/GameParameters.h"
#include "loading/LoadingRequests.h"
#include "loading/LoadingRules.h"
#include "orblib/Log.h"
#include "orblib/LogAddress.h"
#include "orblib/string/TextConversion.h"

namespace launcher {

namespace {

// 1 while a loading dialog accepts HTTP answers; late answers come on the resource
// server's thread, so it is only ever changed by compare-exchange.
std::atomic<std::int32_t> loadingActive{0};

// Converts with replacement, so invalid UTF-8 in an address or message never fails a log line.
std::u16string Wide(const std::string& text) { return orblib::string::Utf8ToUtf16Replacing(text); }

}  // namespace

GameLoader::GameLoader(ILoadingApp& a, ILoadingResourceServer& s, ILoadingView& v)
    : app(a), server(s), view(v) {}

// A destroyed loader stops the process-wide flag from accepting answers, if it was the one that
// set it.
GameLoader::~GameLoader() { Deactivate(); }

bool GameLoader::IsLoadingActive() { return loadingActive.load() == 1; }

void GameLoader::Begin() {
    tips = app.Configuration().tips;
    // Resetting the ready and hand-over flags makes a second run wait for fresh answers before
    // handing over.
    dictionaryReady = false;
    frameReady = false;
    handedOver = false;
    progress = 0;
    view.ProgressChanged(progress);
    SetIndexTip(0);
}

bool GameLoader::StartServerAndRequest() {
    const int port = server.Start(app.Configuration().connectPort);
    if (port <= 0) {
        orblib::Log(orblib::kLogError, u"loading: no port from %d binds (%d)",
                    app.Configuration().connectPort, port);
        ShowMessage("Bind port fail");
        return false;
    }
    // The stored address is replaced by the one with the port parameters, which is what
    // GameAddress returns from then on.
    gameAddress = AppendPortParameters(gameAddress, port);
    orblib::Log(orblib::kLogInfo, u"loading: resource server on port %d, requesting %s", port,
                Wide(orblib::AddressForLog(gameAddress)).c_str());
    app.RequestUrl(kRequestGameParameters, gameAddress);
    return true;
}

void GameLoader::Activate() {
    std::int32_t expected = 0;
    // activatedHere is true when this call moved the flag from 0 to 1 or found it already 1; only
    // then does Deactivate reset it.
    activatedHere = loadingActive.compare_exchange_strong(expected, 1) || expected == 1;
}

void GameLoader::Deactivate() {
    if (!activatedHere) return;
    activatedHere = false;
    std::int32_t expected = 1;
    loadingActive.compare_exchange_strong(expected, 0);
}

void GameLoader::OnTimer() {
    app.DispatchResponses();
    // handedOver limits the hand-over to one per run, however often the timer ticks.
    if (dictionaryReady && frameReady && !handedOver) HandOver();
}

void GameLoader::HandOver() {
    handedOver = true;
    view.StopTimer();
    server.StartProcessing();
    server.LoadHashDictionary(CachePath(app.Configuration().hashdicttxt));
    server.SetLocalRoot(app.CacheDir());
    server.SetResourceBase(app.CdnAddress());
    orblib::Log(orblib::kLogInfo, u"loading: files ready, entering the game");
    view.Close();
    app.SetEnterGame(true);
}

void GameLoader::OnHttpResult(int id, bool succeeded, const char* body, int length,
                              const char* url) {
    if (!IsLoadingActive()) return;
    // A success without a body, or with a length of 0, counts as failed.
    const bool ok = succeeded && body && length > 0;
    // The address feeds the log line and the step tip, which both need a string.
    if (!url) url = "";
    orblib::Log(orblib::kLogInfo, u"loading: answer %d %s (%d bytes) for %s", id,
                ok ? u"ok" : u"failed", length, Wide(orblib::AddressForLog(url)).c_str());
    switch (id) {
        case kRequestGameParameters:
            if (ok) ReadGameParameters(body, length);
            SetStepTip(1, ok, url);
            Advance();
            break;
        case kRequestHashKey:
            // Step 2 is shown and counted before ReadHashKey, which may itself complete steps 3
            // and 4 and repaint.
            SetStepTip(2, ok, url);
            Advance();
            if (ok) ReadHashKey(body, length);
            break;
        case kRequestHashDictionary:
            if (ok) StoreDictionary(body, length);
            SetStepTip(3, ok, url);
            Advance();
            break;
        case kRequestGameFrame:
            if (ok) StoreFrame(body, length);
            SetStepTip(4, ok, url);
            Advance();
            break;
        // Other ids, such as the notification request, change nothing and are not repainted.
        default:
            return;
    }
    RepaintIfActive();
}

void GameLoader::ReadGameParameters(const char* body, int length) {
    GameParameters parameters;
    switch (ParseGameParameters(body, length, parameters)) {
        // Only a log line follows and no further request is made, so loading goes no further.
        case GameParametersStatus::kNoRoot:
            orblib::Log(orblib::kLogError, u"loading: the game parameters have no root element");
            return;
        case GameParametersStatus::kMissingValue:
            ShowMessage("xml param error");
            return;
        case GameParametersStatus::kOk:
            break;
    }
    app.RequestUrl(kRequestNotification, parameters.asynUrl);
    // The CDN address is set before the hash key request, since ReadHashKey builds the dictionary
    // and frame addresses from it.
    app.SetCdnAddress(parameters.cdnUrl);
    app.SetFlashVars(parameters.flashVars);
    app.RequestUrl(kRequestHashKey, JoinAddress(parameters.cdnUrl, app.Configuration().hashkey));
}

void GameLoader::ReadHashKey(const char* body, int length) {
    const auto values = ParseHashKeyText(std::string_view(body, static_cast<std::size_t>(length)));
    if (!values) {
        orblib::Log(orblib::kLogError, u"loading: the hash key file does not hold two numbers");
        return;
    }
    const LauncherConfig& config = app.Configuration();
    // A cached file whose check value equals the key's number needs no download: its step is shown
    // done and counted at once.
    if (ComputeCheckValue(CachePath(config.hashdicttxt), nullptr, 0, false) == values->dictionary) {
        dictionaryReady = true;
        SetStepTip(3, true, "");
        Advance();
    } else {
        app.RequestUrl(kRequestHashDictionary, app.CdnAddress() + config.hashdictzip);
    }
    if (ComputeCheckValue(CachePath(config.swf), nullptr, 0, false) == values->frame) {
        frameReady = true;
        SetStepTip(4, true, "");
        Advance();
    } else {
        app.RequestUrl(kRequestGameFrame, app.CdnAddress() + config.swf);
    }
    view.RepaintNow();
}

void GameLoader::StoreDictionary(const char* body, int length) {
    std::vector<std::uint8_t> content;
    const char* name = app.Configuration().hashdicttxt;
    switch (ExtractDictionaryEntry(body, static_cast<std::size_t>(length), name, content)) {
        // On either failure dictionaryReady stays false, so the hand-over never happens.
        case DictionaryArchiveStatus::kNotZip:
            ShowMessage("hashdict OpenZip fail");
            return;
        case DictionaryArchiveStatus::kEntryNotFound:
            ShowMessage("hashdict not found");
            return;
        case DictionaryArchiveStatus::kOk:
            break;
    }
    // A file that cannot be written still counts as ready: the resource server then
    // finds no dictionary and fetches every file, which is slow but plays.
    if (!SaveFile(CachePath(name), content.data(), content.size()))
        orblib::Log(orblib::kLogError, u"loading: cannot write %s", Wide(CachePath(name)).c_str());
    dictionaryReady = true;
}

void GameLoader::StoreFrame(const char* body, int length) {
    const std::string path = CachePath(app.Configuration().swf);
    // As with the dictionary, a failed write still counts as ready.
    if (!SaveFile(path, body, static_cast<std::size_t>(length)))
        orblib::Log(orblib::kLogError, u"loading: cannot write %s", Wide(path).c_str());
    frameReady = true;
}

// Plain concatenation: no separator is added between the cache folder and the name.
std::string GameLoader::CachePath(const char* name) const { return app.CacheDir() + name; }

void GameLoader::SetIndexTip(std::size_t index) {
    // The tip and the view change only when the list has text for this index; otherwise the
    // previous tip stays.
    if (auto text = IndexTip(tips, index)) {
        tip = std::move(*text);
        view.TipChanged();
    }
}

void GameLoader::SetStepTip(int step, bool ok, const char* url) {
    if (auto text = StepTip(tips, step, ok, url)) {
        tip = std::move(*text);
        view.TipChanged();
    }
}

void GameLoader::Advance() {
    // Clamped, so further answers leave the bar at kLoadingProgressUpper.
    progress = std::min(progress + kLoadingProgressStep, kLoadingProgressUpper);
    view.ProgressChanged(progress);
}

void GameLoader::RepaintIfActive() {
    if (IsLoadingActive()) view.RepaintNow();
}

void GameLoader::ShowMessage(const char* text) {
    orblib::Log(orblib::kLogError, u"loading: %s", Wide(text).c_str());
    // The box shows the application's caption and only an OK button.
    ShowMessageBox(Wide(text), app.MessageCaption(), kMbOk);
}

}  // namespace launcher
