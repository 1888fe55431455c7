#pragma once
// The call format between the game movie and its window, as plain functions: the
// movie's JsCallClient requests are parsed into argument lists and decoded into
// commands; the window's calls into the movie (_InitGameParams, ClientCallJs) are
// assembled as request texts. The window only carries the commands out.
#include <optional>
#include <string>
#include <vector>

namespace launcher::game {

// Requests whose text with its terminator needs more bytes than this are ignored.
inline constexpr std::size_t kFlashCallLimit = 1024;
inline constexpr std::size_t kMaxCallArguments = 8;
// Formatted ClientCallJs values live in a text of this many bytes, terminator included.
inline constexpr std::size_t kCallValuesLimit = 64;

// The arguments of a JsCallClient request (the command number first), or nothing
// when the request is ignored: too long, not XML, no invoke element, another
// function name (compared byte for byte). Empty string elements take no position;
// at most eight arguments are kept.
std::optional<std::vector<std::string>> ParseJsCallClient(const std::string& request);

// A decimal command number: leading white space and a sign allowed, stops at the
// first non-digit, no digits give 0.
int ParseCommandNumber(const std::string& text);

// What a JsCallClient command asks of the window.
enum class JsAction {
    kNone,
    kClose,               // 1, 10/3: end the dialog with OK, no question
    kRestart,             // 2, 10/1: start the program again, then close
    kEnableFunctionKeys,  // 3
    kSetLinkButton,       // 4: first type-12 button takes arg as its link
    kSetTitle,            // 6: title becomes the configured title, "-" and arg
    kSendIdentity,        // 7
    kShowLinkButton,      // 8: first type-13 button takes arg as its link and shows
    kFlashTaskbar,        // 9
    kLeaveFullScreen,     // 10/4
    kEnterFullScreen,     // 10/5
};

struct JsCommand {
    JsAction action = JsAction::kNone;
    std::string argument;
};

// Decodes one argument list (command number first). Commands that need an argument
// do nothing without it; command 5 is accepted and does nothing.
JsCommand DecodeJsCommand(const std::vector<std::string>& arguments);

// The values of a ClientCallJs call, split at ",": runs of separators count as one,
// empty pieces vanish, at most eight pieces are kept.
std::vector<std::string> SplitCallValues(const std::string& formatted);

// Formats ClientCallJs values with a printf-style format into the 64-byte text
// (longer results are cut).
std::string FormatCallValues(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The request text of a call into the movie: command 0 sends _InitGameParams with
// the text as its only argument; any other number sends ClientCallJs with the
// number and the split values. Nothing is escaped: the movie receives the texts as
// they are.
std::string BuildMovieCall(int command, const std::string& text);

}  // namespace launcher::game
