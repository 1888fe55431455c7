/*
 * Builds the text of the replacement scripts: a POSIX sh script for this platform and the Windows
 * batch text. Each renames the download inside the cache folder, moves it over the running
 * executable and then starts it.
 */
#include "update/UpdateScript.h"

namespace launcher {

namespace {

// Doubles each backslash: "C:\a" becomes "C:\\a".
std::string DoubleBackslashes(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string QuoteForShell(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quote, writes an escaped quote and reopens, so "it's" becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string BuildUpdateShellScript(const UpdateScriptPaths& paths, long waitPid) {
    const std::string renamed = paths.cacheDir + paths.executableName;
    std::string script =
        "#!/bin/sh\n# Replaces the launcher with the downloaded update and starts it.\n";
    if (waitPid > 0) {
        // The launcher starts this script on its way out; give it time to end so that
        // the new launcher never runs beside the old one.
        const std::string pid = std::to_string(waitPid);
        // kill -0 only tests whether the process exists; the loop polls every 0.1 s for at most
        // 100 rounds.
        script += "i=0\nwhile [ \"$i\" -lt 100 ] && kill -0 " + pid +
                  " 2>/dev/null; do sleep 0.1; i=$((i + 1)); done\n";
    }
    // "--" ends option parsing, so a path beginning with '-' is still read as a path.
    script += "mv -f -- " + QuoteForShell(paths.downloadPath) + " " + QuoteForShell(renamed) + "\n";
    script +=
        "mv -f -- " + QuoteForShell(renamed) + " " + QuoteForShell(paths.executablePath) + "\n";
    // exec replaces the shell with the new launcher, so no shell process stays behind it.
    script += "exec " + QuoteForShell(paths.executablePath) + "\n";
    return script;
}

std::string BuildUpdateBatchText(const UpdateScriptPaths& paths) {
    std::string text = "@ping 127.0.0.1 -n 1 -w 1000 > nul \r\n";
    text += DoubleBackslashes("rename  " + Quoted(paths.downloadPath) + " " +
                              Quoted(paths.executableName)) +
            "\r\n";
    text += DoubleBackslashes("move  " + Quoted(paths.cacheDir + paths.executableName) + " " +
                              Quoted(paths.executablePath)) +
            "\r\n";
    text += DoubleBackslashes(Quoted(paths.executablePath)) + "\r\n";
    return text;
}

}  // namespace launcher
