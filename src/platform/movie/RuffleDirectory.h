#pragma once
// Where the SWF engine's web build lies.
#include <QString>

namespace launcher {

// The folder of the engine's files as RuffleFiles::Find chooses it (":/swf-engine"
// for the copy built into the executable). Empty when there is none; reason then says
// where it looked.
QString FindRuffleDirectory(QString* reason = nullptr);

}  // namespace launcher
