#pragma once
// Brings the native device library into the process. The application looks
// the library's functions up by name among the symbols already loaded, at
// its first device call (the device watch's first look, a second after the
// start); the program loads the library after its window's first frame, so
// that loading it (and its own libraries) does not hold the window back.
//
// Threads: GUI thread.

#include <QString>

namespace NativeLibrary {

// The file name the program loads, found as the program finds the libraries
// it links (its run path, LD_LIBRARY_PATH, the system's folders).
QString fileName();

// Loads `file` into the process with its symbols visible to every later
// look-up by name; loading one already loaded only counts it again.
// Empty on success, else the loader's message.
QString load(const QString& file);  // never unloaded: it serves until the process ends

}  // namespace NativeLibrary
