#pragma once

#include <QString>
#include <QStringList>

// Whether a PulseAudio-compatible sound server (PulseAudio, or PipeWire's pulse server) answers
// on its socket. One connect() on a Unix socket costs next to nothing, so a key press while the
// server is away can ask every time and a returning server is found by the very next sound.
namespace SoundServerProbe {

// The Unix sockets a client would try, from PULSE_SERVER, else PULSE_RUNTIME_PATH or
// XDG_RUNTIME_DIR, then the system-wide socket. Empty when PULSE_SERVER names a server we cannot
// check cheaply (TCP), which then counts as reachable.
QStringList candidateSockets();

// True when a server accepts a connection on the Unix socket at `path`.
bool acceptsConnection(const QString& path);

// True when one of the candidate sockets accepts a connection, or when there is none to check.
bool isServerReachable();

}  // namespace SoundServerProbe
