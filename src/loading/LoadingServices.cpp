/*
 * Adapts the process-wide FileServer to the loading logic's resource-server interface: each method
 * forwards its argument to the FileServer call of the same name and returns that call's result
 * unchanged.
 */
#include "loading/LoadingServices.h"

#include "fileserver/FileServer.h"

namespace launcher {

int FileServerResourceServer::Start(int port) { return FileServer::Start(port); }

void FileServerResourceServer::StartProcessing() { FileServer::StartProcessing(); }

void FileServerResourceServer::LoadHashDictionary(const std::string& path) {
    FileServer::LoadHashDictionary(path);
}

void FileServerResourceServer::SetLocalRoot(const std::string& path) {
    FileServer::SetLocalRoot(path);
}

void FileServerResourceServer::SetResourceBase(const std::string& address) {
    FileServer::SetResourceBase(address);
}

}  // namespace launcher
