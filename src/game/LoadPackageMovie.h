#pragma once
// Plays a movie stored in the package: the entry is read into memory and handed to
// the control through FlashMemoryStream, never through a file.
class CShockwaveFlash;
class LauncherConfig;

// True when the entry was read from the package, loaded into the control and
// started. A missing entry is logged and gives false.
bool LoadPackageMovie(CShockwaveFlash* control, const LauncherConfig& config,
                      const char* entryName);
