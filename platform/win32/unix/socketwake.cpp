#include "socketwake.h"

#include <sys/socket.h>
#include <unistd.h>

namespace win32p {

bool SetReceiveLowWater(int socket, int bytes) {
  return setsockopt(socket, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0;
}


bool CloseSocket(int socket) { return close(socket) == 0; }

}  // namespace win32p
