/*
 * Reduces RuffleFiles::Find to its folder, empty when no engine files are found.
 */
#include "platform/movie/RuffleDirectory.h"

#include "platform/movie/RuffleFiles.h"

namespace launcher {

QString FindRuffleDirectory(QString* reason) {
    const auto files = RuffleFiles::Find(reason);
    return files ? files->Folder() : QString();
}

}  // namespace launcher
