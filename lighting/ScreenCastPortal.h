// The desktop portal's screen cast (org.freedesktop.portal.ScreenCast) over GDBus: a session that casts one
// monitor without the pointer, kept across program starts through the portal's restore token, handed over as a
// PipeWire remote and the node of its stream.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GMainContext GMainContext;
typedef struct _GVariant GVariant;
typedef struct _GError GError;

namespace keltrane::lighting {

enum class PortalOutcome {
  kStarted,      // the cast runs: the grant holds the PipeWire remote and the node
  kUnavailable,  // no bus, no portal on it, or a portal without the screen cast
  kRefused,      // the user denied or cancelled the request, or the portal ended it (responses 1 and 2)
  kFailed,       // a call failed or answered nonsense
  kStopped,      // given up because the caller's keepGoing said so
};

const char* PortalOutcomeName(PortalOutcome outcome);

struct ScreenCastGrant {
  int fd = -1;  // the PipeWire remote; the receiver owns it
  std::uint32_t node = 0;
  std::string restoreToken;  // the token to send next time; empty when the portal gave none
};

// One screen cast session at a time. Open blocks the calling thread (the user may be looking at the portal's
// consent dialog) until the cast runs, fails, or keepGoing turns false and Wake is called.
class ScreenCastPortal {
 public:
  // `busAddress`: the D-Bus the portal is on; empty: $DBUS_SESSION_BUS_ADDRESS or the session bus's default.
  explicit ScreenCastPortal(std::string busAddress = {});
  ~ScreenCastPortal();  // closes the session
  ScreenCastPortal(const ScreenCastPortal&) = delete;
  ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

  // CreateSession, SelectSources (a monitor, the pointer hidden where the portal can, persist mode 2 and
  // `restoreToken` when not empty), Start and OpenPipeWireRemote. A session still open is closed first.
  PortalOutcome Open(const std::string& restoreToken, const std::function<bool()>& keepGoing, ScreenCastGrant& grant);
  // Ends the session (the portal stops the cast) and the connection.
  void Close();
  // Any thread: a waiting Open asks keepGoing again (and a call under way is cancelled).
  void Wake();
  // What went wrong last, for the log.
  const std::string& LastError() const { return m_error; }

 private:
  PortalOutcome Connect();
  // Calls `method` of the screen cast with `parameters` (its options holding handle_token = `token`), and waits
  // for the Response signal of the request; `results` receives its a{sv} (owned by the caller).
  PortalOutcome Request(const char* method, GVariant* parameters, const std::string& token,
                        const std::function<bool()>& keepGoing, GVariant** results);
  // Notes `what` (and the error's message, which it frees) as the last error.
  void Note(const std::string& what, GError* error);

  const std::string m_busAddress;
  GMainContext* m_context = nullptr;
  GDBusConnection* m_connection = nullptr;
  std::string m_sender;   // our unique name as the request paths spell it: ':' dropped, '.' as '_'
  std::string m_session;  // the session's object path while open
  std::uint32_t m_version = 0;
  std::uint32_t m_cursorModes = 0;
  std::string m_error;
  std::mutex m_wakeMutex;  // guards m_cancellable
  GCancellable* m_cancellable = nullptr;
};

}  // namespace keltrane::lighting
