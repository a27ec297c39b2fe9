#pragma once

// How a process that used Qt Multimedia's audio ends.
//
// On Linux, Qt 6.4 keeps one PulseAudio connection for all its audio devices, sources and sinks,
// and closes it while the process exits, from the libraries' teardown, without taking the lock
// of the thread that serves it. When the server says something at that moment (an input going
// idle as the last capture ends, a device added), that thread handles it on a connection being
// freed under it, and libpulse aborts ("Assertion 'pd' failed", "io_events_please_scan == 0") or
// crashes: the user would see a crash report after a good session. Later Qt versions take the
// lock there.
namespace QtAudioExit {

// Said before the first use of Qt Multimedia's audio devices in this process.
void noteClientUsed();
bool clientUsed();

// What main returns, once everything of the program's own is closed and destroyed. When Qt's
// audio connection was used (on Linux), the process ends here, with `status`, after flushing
// standard output and error, without running the libraries' teardown: the sound server and the
// kernel release the connection, and nothing of the program is left to save.
int finish(int status);

}  // namespace QtAudioExit
