// The host's server window frmServer.
//
// When the user hosts a match, his copy opens this window, which listens for the
// players (his own game joins it first, as slot 1, through the same client
// connection everybody uses) and shows the slot table, the host's address and name,
// a LAN or internet hint and the listening state. The relay itself is HostServer;
// this window adds its table display, the COPY button, its menu ("終了" ends the
// program at once) and the rule that players join only while the host is on the
// lobby or continue screen.
#pragma once

#include <string>

namespace net {
class HostServer;
}

// Loads and shows the window; it starts listening at once on net::GamePort(). A port
// that cannot be used is reported in a warning box, and the window stays open
// accepting nobody.
void OpenServerWindow();
// Unloads the window: the listener and every connection are closed, nothing is sent.
void CloseServerWindow();

namespace net {

// The host's running server while the window is open, else null.
HostServer* OpenServer();
// The port the open window listens on (0 when none), and the address it shows.
int ServerListenPort();
std::string ServerLocalIp();

}  // namespace net
