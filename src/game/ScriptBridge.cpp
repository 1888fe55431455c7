/*
 * Implements both directions of the movie call format. An incoming request goes through
 * ParseJsCallClient, which checks the XML envelope and collects string arguments. DecodeJsCommand
 * then reads the first of them with ParseCommandNumber and maps it to one JsCommand. Outgoing
 * calls are built by BuildMovieCall, which wraps the raw text or the pieces from SplitCallValues
 * in invoke markup. No state is kept between calls; every function works only on its inputs.
 */
#include "game/ScriptBridge.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <tinyxml.h>

namespace launcher::game {

namespace {
// Request heads and tail are spliced around the string arguments by BuildMovieCall; the head is
// chosen by the command number.
constexpr const char* kInitHead = "<invoke name=\"_InitGameParams\"><arguments>";
constexpr const char* kClientHead = "<invoke name=\"ClientCallJs\"><arguments>";
constexpr const char* kTail = "</arguments></invoke>";

// The text goes in unchanged, so "<" or "&" in it alters the markup the movie sees.
void AppendArgument(std::string& request, const std::string& text) {
    request += "<string>";
    request += text;
    request += "</string>";
}
}  // namespace

std::optional<std::vector<std::string>> ParseJsCallClient(const std::string& request) {
    // The +1 counts the terminator, so a 1023-byte request passes and a 1024-byte one is ignored.
    if (request.size() + 1 > kFlashCallLimit) return std::nullopt;
    TiXmlDocument document;
    document.Parse(request.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error()) return std::nullopt;
    const TiXmlElement* invoke = document.FirstChildElement("invoke");
    if (!invoke) return std::nullopt;
    const char* name = invoke->Attribute("name");
    if (!name || std::strcmp(name, "JsCallClient") != 0) return std::nullopt;

    std::vector<std::string> arguments;
    const TiXmlElement* list = invoke->FirstChildElement("arguments");
    // An invoke without an arguments element is still a valid call and yields an empty list, which
    // DecodeJsCommand turns into kNone.
    if (!list) return arguments;
    for (const TiXmlElement* item = list->FirstChildElement("string");
         item && arguments.size() < kMaxCallArguments; item = item->NextSiblingElement("string")) {
        // An empty string element has no child node and is skipped, so later arguments move up one
        // position.
        if (const TiXmlNode* first = item->FirstChild()) arguments.emplace_back(first->Value());
    }
    return arguments;
}

// Used both for the command and for the sub-command of command 10; " -7x" gives -7, and "" or
// "abc" gives 0.
int ParseCommandNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping keeps the accumulator from overflowing; a negative sign then yields -INT_MAX,
        // which also matches no command.
        if (value > INT_MAX) value = INT_MAX;  // saturate: a huge number is no command
    }
    return static_cast<int>(negative ? -value : value);
}

JsCommand DecodeJsCommand(const std::vector<std::string>& arguments) {
    // Without even a command number, nothing is asked of the window.
    if (arguments.empty()) return {};
    const int command = ParseCommandNumber(arguments[0]);
    const bool hasArgument = arguments.size() > 1;
    const std::string argument = hasArgument ? arguments[1] : std::string();
    // Shared by commands 4, 6 and 8, which turn into kNone when the second argument is missing.
    auto withArgument = [&](JsAction action) {
        return hasArgument ? JsCommand{action, argument} : JsCommand{};
    };
    switch (command) {
        case 1:
            return {JsAction::kClose, {}};
        case 2:
            return {JsAction::kRestart, {}};
        case 3:
            return {JsAction::kEnableFunctionKeys, {}};
        case 4:
            return withArgument(JsAction::kSetLinkButton);
        case 6:
            return withArgument(JsAction::kSetTitle);
        case 7:
            return {JsAction::kSendIdentity, {}};
        case 8:
            return withArgument(JsAction::kShowLinkButton);
        case 9:
            return {JsAction::kFlashTaskbar, {}};
        case 10:
            // Command 10 selects its action by a second number, so "10" alone or "10","2" does
            // nothing.
            if (!hasArgument) return {};
            switch (ParseCommandNumber(argument)) {
                case 1:
                    return {JsAction::kRestart, {}};
                case 3:
                    return {JsAction::kClose, {}};
                case 4:
                    return {JsAction::kLeaveFullScreen, {}};
                case 5:
                    return {JsAction::kEnterFullScreen, {}};
                default:
                    return {};
            }
        default:
            return {};
    }
}

// For example "a,,b," gives "a" and "b": the empty piece between the commas and the empty tail are
// dropped.
std::vector<std::string> SplitCallValues(const std::string& formatted) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The size check stops collecting at eight pieces; anything after the eighth comma-separated
    // value is lost.
    while (start <= formatted.size() && pieces.size() < kMaxCallArguments) {
        const std::size_t comma = formatted.find(',', start);
        const std::size_t end = comma == std::string::npos ? formatted.size() : comma;
        if (end > start) pieces.push_back(formatted.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return pieces;
}

std::string FormatCallValues(const char* format, ...) {
    // vsnprintf never writes past the 64 bytes and always terminates, so a longer result is cut to
    // 63 characters.
    char buffer[kCallValuesLimit];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count means a formatting error, which gives an empty text instead of reading the
    // buffer.
    return written < 0 ? std::string() : std::string(buffer);
}

std::string BuildMovieCall(int command, const std::string& text) {
    // Command 0 is the only initialisation call; every other number, negatives included, goes out
    // as ClientCallJs.
    std::string request = command == 0 ? kInitHead : kClientHead;
    if (command == 0) {
        AppendArgument(request, text);
    } else {
        // The command number travels as the first string argument, ahead of the values.
        AppendArgument(request, std::to_string(command));
        for (const std::string& piece : SplitCallValues(text)) AppendArgument(request, piece);
    }
    request += kTail;
    return request;
}

}  // namespace launcher::game
