#pragma once
// The numbers the loading steps send their requests under; each answer comes back to
// the loader with the number of its request.
namespace launcher {

enum LoadingRequestId : int {
    kRequestGameParameters = 1,
    kRequestHashKey = 2,
    kRequestHashDictionary = 3,
    kRequestGameFrame = 4,
    kRequestNotification = 5,
};

}  // namespace launcher
