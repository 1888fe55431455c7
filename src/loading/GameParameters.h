#pragma once
// The game parameters document the game address answers with:
//   <root><flashVars>...</flashVars><cdnUrl>...</cdnUrl><asynUrl>...</asynUrl></root>
#include <string>

namespace launcher {

struct GameParameters {
    std::string flashVars;
    std::string cdnUrl;
    std::string asynUrl;
};

enum class GameParametersStatus {
    kOk,
    kNoRoot,        // not XML, or no "root" element: the answer is ignored
    kMissingValue,  // one of the three values is missing or empty
};

// Reads the body (length bytes) as XML. Each value is the text of the first child of
// "root" with that name, entities decoded; other nodes and attributes do not matter.
GameParametersStatus ParseGameParameters(const char* body, int length, GameParameters& parameters);

}  // namespace launcher
