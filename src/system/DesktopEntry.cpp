/*
 * Builds and reads freedesktop desktop entry text. Writing applies two layers of escaping:
 * QuoteExecArgument and ExecArgument quote each Exec argument, then EscapeStringValue escapes the
 * whole value. Reading undoes these in reverse order: DesktopEntryValue finds the raw value in the
 * [Desktop Entry] group, and ParseExecValue unescapes it, splits it at unquoted blanks and expands
 * percents. ExecProgram keeps the first argument.
 */
#include "system/DesktopEntry.h"

namespace launcher {

namespace {

constexpr std::string_view kGroupHeader = "[Desktop Entry]";

// '\r' is stripped only at the end, so files with CRLF line ends read like LF files.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Undoes the escapes of a string value; unknown escapes stay as they are, for the
// Exec quoting below to see.
std::string UnescapeStringValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // Unknown escapes such as \" or \$ keep their backslash for ParseExecValue's quote
            // handling.
            default:
                out += value[i];
                out += value[i + 1];
                break;
        }
        ++i;
    }
    return out;
}

// %% is a literal percent; any other %x is a field code the launching desktop fills in.
std::optional<std::string> ExpandPercents(const std::string& argument) {
    // "x%fy" gives "xy", "%%" gives "%", and a % at the very end is kept.
    std::string out;
    for (size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%' && i + 1 < argument.size()) {
            if (argument[i + 1] == '%') out += '%';
            ++i;
            continue;
        }
        out += argument[i];
    }
    // An argument that was only field codes, such as "%f", is dropped entirely rather than
    // becoming an empty argument.
    if (out.empty() && !argument.empty()) return std::nullopt;  // a lone field code
    return out;
}

}  // namespace

// Example: /home/a b/$x becomes "/home/a b/\$x" in quotes, and 50% becomes 50%%.
std::string QuoteExecArgument(std::string_view argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string ExecArgument(std::string_view argument) {
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/-_.,:=+@").find(c) != std::string_view::npos;
    };
    // An empty argument counts as unsafe and is quoted as "", so it survives as an empty argument.
    bool safe = !argument.empty();
    for (char c : argument) safe = safe && plain(c);
    return safe ? std::string(argument) : QuoteExecArgument(argument);
}

std::string EscapeStringValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Only a blank at index 0 becomes \s, so " a b" gives \sa b.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

std::string ApplicationEntryText(std::string_view name, std::string_view program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraLines) {
    // The program is quoted even when it is plain, so it always parses as one argument.
    std::string exec = QuoteExecArgument(program);
    for (const std::string& argument : arguments) exec += ' ' + ExecArgument(argument);
    std::string text = std::string(kGroupHeader) + "\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + EscapeStringValue(name) + "\n";
    // The Exec line is quoted first and string-escaped second. A quoting backslash therefore
    // appears doubled in the file: \$ is stored as \\$.
    text += "Exec=" + EscapeStringValue(exec) + "\n";
    text += "Terminal=false\n";
    for (const std::string& line : extraLines) text += line + "\n";
    return text;
}

std::optional<std::vector<std::string>> ParseExecValue(std::string_view storedValue) {
    const std::string value = UnescapeStringValue(storedValue);
    std::vector<std::string> raw;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < value.size() &&
                       (value[i + 1] == '"' || value[i + 1] == '`' || value[i + 1] == '$' ||
                        value[i + 1] == '\\')) {
                current += value[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            // inArgument stops runs of blanks from adding empty arguments, while a quoted "" still
            // yields one empty argument because the quote sets inArgument.
            if (inArgument) raw.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // A quote left open fails the whole value, not just the last argument.
    if (quoted) return std::nullopt;
    if (inArgument) raw.push_back(std::move(current));
    std::vector<std::string> arguments;
    for (const std::string& argument : raw)
        if (auto expanded = ExpandPercents(argument)) arguments.push_back(std::move(*expanded));
    return arguments;
}

std::optional<std::string> DesktopEntryValue(std::string_view text, std::string_view key) {
    bool inGroup = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // A last line without a newline is still read; npos ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header turns matching off until [Desktop Entry] appears again.
            inGroup = line == kGroupHeader;
            continue;
        }
        if (!inGroup) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // The first matching key wins, and "Name[de]" never matches "Name" because the whole
        // trimmed key is compared.
        if (Trim(line.substr(0, equals)) == key) return std::string(Trim(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> ExecProgram(std::string_view entryText) {
    const auto exec = DesktopEntryValue(entryText, "Exec");
    if (!exec) return std::nullopt;
    const auto arguments = ParseExecValue(*exec);
    // An Exec line that parses to nothing, or whose first argument is empty as with "", has no
    // usable program.
    if (!arguments || arguments->empty() || arguments->front().empty()) return std::nullopt;
    return arguments->front();
}

}  // namespace launcher
