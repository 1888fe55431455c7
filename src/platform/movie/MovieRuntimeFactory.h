#pragma once
#include <QString>

class QWidget;

namespace launcher {

class MovieRuntime;

// The SWF engine runtime when it can run here, else the placeholder; the choice
// and its reason go to the log. LAUNCHER_MOVIE_RUNTIME=placeholder forces the
// placeholder.
MovieRuntime* CreateMovieRuntime(QWidget* parent);

// A placeholder that states why the engine is not playing the movie.
MovieRuntime* CreatePlaceholderRuntime(QWidget* parent, const QString& reason);

}  // namespace launcher
