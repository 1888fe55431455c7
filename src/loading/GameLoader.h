#pragma once
// The four loading steps behind the loading dialog: start the resource server and ask
// the game address for the game parameters (1), fetch the hash key file (2), bring the
// hash dictionary (3) and the game frame (4) up to date in the cache folder, then hand
// everything to the resource server and let the game window follow.
//
// Answers arrive through OnHttpResult on whichever thread dispatches the HTTP client;
// a process-wide flag, set while a loader accepts answers, drops those that come
// after the dialog has closed.
#include <string>
#include <vector>

#include "loading/LoadingServices.h"

namespace launcher {

class GameLoader {
public:
    GameLoader(ILoadingApp& app, ILoadingResourceServer& server, ILoadingView& view);
    ~GameLoader();
    GameLoader(const GameLoader&) = delete;
    GameLoader& operator=(const GameLoader&) = delete;

    // The address the application hands over before each run.
    void SetGameAddress(const std::string& address) { gameAddress = address; }
    // The address as requested (with the port parameters once started).
    const std::string& GameAddress() const { return gameAddress; }

    // Starts a run afresh: copies the tip list of the configuration, shows tip 0.
    void Begin();
    // Starts the resource server on connectPort (or one of the next 199 ports) and
    // requests the game parameters; false, after "Bind port fail", when no port binds.
    bool StartServerAndRequest();
    // The loader accepts answers from now on (the flag goes from 0 to 1).
    void Activate();
    // The timer tick: delivers the finished transfers, then hands over once both
    // files are ready.
    void OnTimer();
    // Answers of requests 1 to 5.
    void OnHttpResult(int id, bool succeeded, const char* body, int length, const char* url);
    // The dialog closed or was abandoned: no answer is taken any more.
    void Deactivate();

    const std::string& Tip() const { return tip; }
    int Progress() const { return progress; }
    bool DictionaryReady() const { return dictionaryReady; }
    bool FrameReady() const { return frameReady; }
    bool HandedOver() const { return handedOver; }

    // The process-wide flag: true while some loader accepts answers.
    static bool IsLoadingActive();

private:
    void SetIndexTip(std::size_t index);
    void SetStepTip(int step, bool ok, const char* url);
    void Advance();
    void RepaintIfActive();
    void ShowMessage(const char* text);
    void ReadGameParameters(const char* body, int length);
    void ReadHashKey(const char* body, int length);
    void StoreDictionary(const char* body, int length);
    void StoreFrame(const char* body, int length);
    void HandOver();
    std::string CachePath(const char* name) const;

    ILoadingApp& app;
    ILoadingResourceServer& server;
    ILoadingView& view;
    std::string gameAddress;
    std::vector<std::string> tips;
    std::string tip;
    int progress = 0;
    bool dictionaryReady = false;
    bool frameReady = false;
    bool handedOver = false;
    bool activatedHere = false;
};

}  // namespace launcher
