#pragma once
// A movie runtime started before any Flash control needs it: the engine's page is
// loaded and its code compiled in the background (while the loading window fetches the
// game, or right after the configuration is read for a direct start). The next control
// takes it over when it is created and then only loads its movie.
class QWidget;

namespace launcher {

class RuffleRuntime;

// Starts one runtime ahead unless one is waiting already, the engine cannot run here,
// or the placeholder is chosen. Needs a QApplication; returns at once.
void StartMovieRuntimeAhead();

// The waiting runtime, now a child of parent; nullptr when none is waiting or the one
// waiting failed (it is then discarded).
RuffleRuntime* TakeMovieRuntimeAhead(QWidget* parent);

// The waiting runtime without taking it (tests, benchmarks); nullptr when none.
RuffleRuntime* MovieRuntimeAhead();

// Deletes a runtime nobody took; before the application object goes.
void DiscardMovieRuntimeAhead();

}  // namespace launcher
