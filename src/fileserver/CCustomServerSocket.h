#pragma once
// The generic server: a listening socket, an accept thread that turns incoming
// connections into connection objects, and one service thread that runs every
// connection's pass in a loop.
#include "fileserver/CCustomServerClientSocket.h"
#include "fileserver/CCustomWorkSocket.h"
#include "orblib/container/CQueueList.h"
#include "orblib/sync/CCSLock.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <thread>

class CCustomServerSocket : public CCustomWorkSocket {
public:
    static constexpr int kAcceptWaitMs = 3000;
    static constexpr int kListenBacklog = 5;
    static constexpr int kConnectionBufferBytes = 32768;  // receive side
    static constexpr std::int64_t kMaxPauseMs = 20;

    CCustomServerSocket();
    // Stops both threads and destroys the connections.
    ~CCustomServerSocket() override;

    void SetName(const char16_t* text);
    void SetHost(const char16_t* text);
    void SetPort(int value) { port = value; }
    int GetPort() const { return port; }

    bool Start();
    void Stop();
    bool StartProcessing();

    // ProcessClients, then OnRun.
    void Run() override;

    virtual CCustomServerClientSocket* CreateClientSocket(int acceptedHandle,
                                                          const sockaddr_in* peer) = 0;
    virtual void DestroyClientSocket(CCustomServerClientSocket* connection);
    virtual void OnThreadStart() {}
    virtual void OnThreadStop() {}
    virtual void OnClientAccepted(CCustomServerClientSocket* connection) {}
    virtual bool CanStart() { return true; }
    virtual void OnStopped() {}
    virtual void ProcessClients();
    virtual void CloseAllClients();

    bool IsListening() const { return stopped.load() == 0; }
    bool IsServing() const { return serviceThread.joinable() && serviceStop.load() == 0; }

protected:
    // One service cycle's pause: ends early when a connection becomes readable
    // (or writable while it has output queued), when a connection is accepted,
    // or when a connection still holds unexamined input.
    void WaitForActivity(std::int64_t pauseMs);
    void WakeServiceThread();

    std::atomic<std::int32_t> stopped{1};
    std::atomic<std::int32_t> serviceStop{1};
    char16_t name[256] = {};
    char16_t host[256] = u"0.0.0.0";
    std::int32_t port = 0;
    std::thread acceptThread;
    std::thread serviceThread;
    std::int32_t passesPerCycle = 5;
    std::int64_t serviceBudget = 300;
    orblib::container::CQueueList<CCustomServerClientSocket*> clients;
    orblib::sync::lock::CCSLock clientsLock;

private:
    void AcceptLoop();
    void ServiceLoop();

    int wakeHandle_ = -1;
};
