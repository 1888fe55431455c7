#pragma once
// A temporary home for the integration tests: desktop, configuration home and a
// folder holding the program, all under one folder removed afterwards; and a
// message-box handler that records what would have been shown.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "configuration/MessageBox.h"
#include "system/IntegrationPaths.h"

namespace systemtest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class TempHome : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "system-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        paths.home = root / "home";
        paths.desktop = paths.home / "Desktop";
        paths.configHome = paths.home / ".config";
        fs::create_directories(paths.desktop);
        PlaceProgram(paths.home / "games" / "My Game" / "Launcher");
        previous = launcher::SetMessageBoxHandler([this](const launcher::MessageBoxRequest& r) {
            shown.push_back(QString::fromStdU16String(r.text).toStdString() + " | " +
                            QString::fromStdU16String(r.caption).toStdString());
            return launcher::kIdOk;
        });
    }
    void TearDown() override {
        launcher::SetMessageBoxHandler(previous);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Puts an executable file at path (a script recording how it was started, into
    // started.txt in the temporary root) and makes it the program.
    void PlaceProgram(const fs::path& path) {
        WriteText(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" +
                            (root / "started.txt").string() + "'\n");
        fs::permissions(path, fs::perms::owner_all);
        paths.executable = path;
    }

    fs::path root;
    launcher::IntegrationPaths paths;
    std::vector<std::string> shown;  // "text | caption"
    launcher::MessageBoxHandler previous;
};

}  // namespace systemtest
